/*
 * Checks a card that says an analysis is starting: how wide it gets as its area changes, its
 * single-line headline, its busy progress bar and a Stop button that calls back once per click.
 */
#include "analysis/runs/setup/ui/analysis_starting_card.h"

#include "app/frame/clamped_text.h"

#include <QAccessible>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(AnalysisStartingCard, SaysItIsStartingOffersStopAndShowsAnOpenEndedBar) {
  int stops = 0;
  QWidget area;
  auto* column = new QVBoxLayout(&area);
  // addWidget makes the card a child of area, so the stack widget deletes it at the end of the
  // test; nothing else frees it.
  auto* card = new AnalysisStartingCard([&] { ++stops; });
  column->addWidget(card, 0, Qt::AlignBottom | Qt::AlignHCenter);
  area.resize(1000, 300);
  area.show();
  EXPECT_EQ(card->objectName(), QStringLiteral("ca_starting_card"));
  EXPECT_EQ(card->width(), 560) << "as wide as a card may be, however wide the area";
  area.resize(400, 300);
  // Layout work still queued after the resize is delivered before the width is read.
  QCoreApplication::processEvents();
  EXPECT_LE(card->width(), 400) << "and narrower in a narrow area";

  auto* headline = card->findChild<ClampedText*>();
  ASSERT_TRUE(headline);
  EXPECT_EQ(headline->text(), QStringLiteral("Starting…"));
  EXPECT_EQ(headline->shownLines().size(), 1);

  auto* bar = card->findChild<QProgressBar*>();
  ASSERT_TRUE(bar);
  // QProgressBar shows a busy indicator only when minimum and maximum are both 0; a range of 0 to
  // 100 would fail here.
  EXPECT_EQ(bar->minimum(), 0);
  EXPECT_EQ(bar->maximum(), 0) << "indeterminate";
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(bar);
  ASSERT_TRUE(accessible);
  EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Analysis progress"));

  auto* stop = card->findChild<QPushButton*>(QStringLiteral("ca_starting_stop"));
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->text(), QStringLiteral("Stop"));
  stop->click();
  EXPECT_EQ(stops, 1);
}

} // namespace
} // namespace corvane
