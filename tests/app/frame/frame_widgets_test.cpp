/*
 * Exercises the shared dialog, layout, text and message bar widgets by building them directly and
 * reading back their text, geometry and visibility. The text tests feed the same tricky strings
 * through labels and tooltips, which keep them literal in different ways: a label by its text
 * format, a tooltip by escaping. The message bar tests depend on real time, so their waits and
 * durations belong together.
 */
#include "app/frame/app_dialog.h"
#include "app/frame/flow_layout.h"
#include "app/frame/message_bar.h"
#include "app/frame/plain_text.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace corvane {
namespace {

using namespace std::chrono_literals;

// Markup, an entity, a local image and layout characters must all come back exactly as written.
const QString kTrickyTexts[] = {
    QStringLiteral("<b>x</b>"),
    QStringLiteral("<img src=file:///etc/hostname>"),
    QStringLiteral("Tom &amp; Jerry"),
    QStringLiteral("a < b > c"),
    QStringLiteral("two  spaces\nand a line"),
    QStringLiteral("https://example.com/?q=<script>&x=1"),
    QStringLiteral("plain"),
};

TEST(PlainTextTest, LabelsKeepMarkupAsText) {
  for (const QString& text : kTrickyTexts) {
    std::unique_ptr<QLabel> label(plainLabel(text));
    // QLabel's default format guesses whether a string is rich text, so "<b>x</b>" would lose its
    // tags without the explicit plain format.
    EXPECT_EQ(label->textFormat(), Qt::PlainText) << text.toStdString();
    EXPECT_EQ(label->text(), text);
  }
  QWidget parent;
  EXPECT_EQ(plainLabel({}, &parent)->parent(), &parent);
}

TEST(PlainTextTest, ToolTipsRenderToTheTextAsWritten) {
  for (const QString& text : kTrickyTexts) {
    const QString tip = plainToolTip(text);
    // A tooltip is read as rich text, so what it renders is what the user sees.
    QTextDocument rendered;
    rendered.setHtml(tip);
    EXPECT_EQ(rendered.toPlainText(), text) << tip.toStdString();
    EXPECT_EQ(tip, Qt::convertFromPlainText(text));
  }
  EXPECT_TRUE(plainToolTip({}).isEmpty());  // an empty tooltip must not pop up as an empty box
}

TEST(AppDialogTest, PaddingFollowsTheTitleBar) {
  EXPECT_EQ(AppDialog::contentPadding(false, false), QMargins(24, 24, 24, 16));
  EXPECT_EQ(AppDialog::contentPadding(true, true), QMargins(24, 0, 24, 16));
  EXPECT_EQ(AppDialog::contentPadding(false, true), QMargins(24, 8, 24, 16));
}

TEST(AppDialogTest, TitleCloseButtonAndSizedActions) {
  auto* ok = new QPushButton("Save");
  AppDialog dialog({.title = "Rename map", .content = new QLabel("content"), .actions = {ok}, .closeButton = true});
  auto* title = dialog.findChild<QLabel*>("dialog_title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text(), "Rename map");
  auto* close = dialog.findChild<QToolButton*>("dialog_close");
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->toolTip(), "Close");
  // The button was made with no size of its own set, so these minimums come from the dialog that
  // took it as an action.
  EXPECT_GE(ok->minimumWidth(), 64);
  EXPECT_GE(ok->minimumHeight(), 40);
  dialog.show();
  close->click();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_FALSE(dialog.isVisible());
}

TEST(AppDialogTest, NoTitleBarWithoutTitleOrCloseButton) {
  AppDialog dialog({.content = new QLabel("content"), .scrollTogether = true});
  EXPECT_EQ(dialog.findChild<QWidget*>("dialog_title_bar"), nullptr);
  EXPECT_EQ(dialog.insetPadding(), QMargins(40, 24, 40, 24));
}

TEST(FlowLayoutTest, AHiddenButtonTakesNoPlaceInItsRow) {
  QWidget holder;
  auto* flow = new FlowLayout(&holder, 8, 4, Qt::AlignRight);
  flow->setContentsMargins(0, 0, 0, 0);
  auto* kept = new QPushButton("Close");
  auto* hidden = new QPushButton("Retry");
  flow->addWidget(hidden);
  flow->addWidget(kept);
  holder.resize(400, 60);
  holder.show();
  // Taken while both buttons show, as the width to compare with once one is hidden.
  const int both = flow->sizeHint().width();
  hidden->hide();
  // Exact equality shows that the 8 px spacing went away together with the hidden button.
  EXPECT_EQ(flow->sizeHint().width(), kept->sizeHint().width());
  EXPECT_LT(flow->sizeHint().width(), both);
  flow->setGeometry(QRect(0, 0, 400, 60));
  // Aligned at the end: the shown button ends at the right edge, as if alone.
  EXPECT_EQ(kept->geometry().right(), 399);
}

TEST(ExpandToggleButtonTest, ReportsTheOppositeState) {
  bool reported = false;
  ExpandToggleButton button(false, [&](bool expanded) { reported = expanded; });
  EXPECT_EQ(button.toolTip(), "Expand to window");
  button.click();
  EXPECT_TRUE(reported);
  // The callback only hears the wanted state; the tooltip is checked after the state is set here
  // explicitly.
  button.setExpanded(true);
  EXPECT_EQ(button.toolTip(), "Restore size");
}

TEST(MessageBarTest, SecondBarReplacesTheFirstAndRunsItsFullTime) {
  QWidget screen;
  screen.resize(800, 600);
  screen.show();
  MessageBarHost host(&screen);
  showMessageBar(host, "Map renamed.", 300ms);
  // A QPointer turns null when its widget is destroyed, so the check below proves deletion and not
  // mere hiding.
  QPointer<QWidget> first = host.currentBar();
  ASSERT_TRUE(first);
  QTest::qWait(200);
  showMessageBar(host, "Map deleted.", 300ms);
  // Deferred deletions wait for the event loop; sending them now lets the next line see the old
  // bar gone without spending any of the second bar's time.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());
  EXPECT_EQ(host.currentMessage(), "Map deleted.");
  // The first bar's 300 ms would have run out by now, so a timer left over from it would show up
  // here by closing the second bar, which is due at about 500 ms.
  QTest::qWait(200);  // 400 ms after the first: the second still shows
  EXPECT_EQ(host.currentMessage(), "Map deleted.");
  // About 650 ms after the first bar, past the end of the second one's time.
  QTest::qWait(250);
  EXPECT_EQ(host.currentBar(), nullptr);
}

TEST(MessageBarTest, ActionHidesTheBarThenRuns) {
  QWidget screen;
  screen.resize(800, 600);
  screen.show();
  MessageBarHost host(&screen);
  bool undone = false;
  showMessageBar(host, "Node deleted.", std::nullopt, "Undo", [&] { undone = true; });
  auto* bar = host.currentBar();
  ASSERT_NE(bar, nullptr);
  // The bar keeps 16 px from the left, right and bottom edges: on an 800 by 600 screen it starts
  // at x = 16 and is 768 wide.
  EXPECT_EQ(bar->geometry(), QRect(16, 600 - 16 - bar->height(), 800 - 32, bar->height()));
  auto* action = bar->findChild<QPushButton*>("message_bar_action");
  ASSERT_NE(action, nullptr);
  // click() runs its handlers before it returns, so both effects can be checked at once.
  action->click();
  EXPECT_TRUE(undone);
  EXPECT_EQ(host.currentBar(), nullptr);
}

} // namespace
} // namespace corvane
