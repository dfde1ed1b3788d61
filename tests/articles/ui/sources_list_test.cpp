/*
 * Clicks through the sources list as a reader would: the header opens and closes it, and an entry
 * opens its paper. Both movements are animated, so the tests wait for the body's final state
 * before they look at it or click inside it.
 */
#include "articles/ui/sources_list.h"
#include "recording_url_launcher.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace corvane {
namespace {

const QList<PaperSource> kSources{{"2409.12345", "<b>x</b> & y", "https://arxiv.org/abs/2409.12345"},
                                  {"hep-th/9901001", "Old strings", "https://arxiv.org/abs/hep-th/9901001"}};

TEST(SourcesListTest, CountsStartsClosedAndOpensOnTheHeader) {
  test::RecordingUrlLauncher launcher;
  SourcesList list(kSources, launcher);
  list.show();
  EXPECT_EQ(list.objectName(), QStringLiteral("research_sources"));
  EXPECT_EQ(list.header()->text(), QStringLiteral("Sources (2)"));
  EXPECT_FALSE(list.isOpen());
  EXPECT_FALSE(list.body()->isVisible());
  QTest::mouseClick(list.header(), Qt::LeftButton);
  EXPECT_TRUE(list.isOpen());
  // Having no height limit marks the end of the opening animation. isOpen() is already true before
  // that.
  EXPECT_TRUE(QTest::qWaitFor([&] { return list.body()->maximumHeight() == QWIDGETSIZE_MAX; }, 2000));
  EXPECT_TRUE(list.body()->isVisible());
  QTest::mouseClick(list.header(), Qt::LeftButton);
  // The body is hidden only when the closing animation ends, so this has to wait too.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !list.body()->isVisible(); }, 2000));
}

TEST(SourcesListTest, ATapOpensThePaperAndTitlesShowAsText) {
  test::RecordingUrlLauncher launcher;
  SourcesList list(kSources, launcher);
  list.show();
  list.setOpen(true);
  // The entries need their final place before one is clicked.
  ASSERT_TRUE(QTest::qWaitFor([&] { return list.body()->maximumHeight() == QWIDGETSIZE_MAX; }, 2000));
  ASSERT_EQ(list.entries().size(), 2);
  QTest::mouseClick(list.entries()[1], Qt::LeftButton);
  EXPECT_EQ(launcher.launched, QList<QUrl>{QUrl(QStringLiteral("https://arxiv.org/abs/hep-th/9901001"))});
  // The labels come in the order they were added, the title first and then the id.
  const QList<QLabel*> labels = list.entries()[0]->findChildren<QLabel*>();
  ASSERT_EQ(labels.size(), 2);
  EXPECT_EQ(labels[0]->text(), QStringLiteral("<b>x</b> & y"));
  EXPECT_EQ(labels[0]->textFormat(), Qt::PlainText);
  EXPECT_EQ(labels[1]->text(), QStringLiteral("arXiv:2409.12345"));
  EXPECT_TRUE(labels[0]->font().underline());
  // Compared with the list's own palette, so the check holds for any theme.
  EXPECT_EQ(labels[1]->palette().color(QPalette::WindowText), list.palette().color(QPalette::Link));
}

} // namespace
} // namespace corvane
