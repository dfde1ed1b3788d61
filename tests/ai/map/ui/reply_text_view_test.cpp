/*
 * Feeds a reply view piece by piece and as a whole, and checks that the reply it reports is
 * complete at once while the visible text catches up a little later.
 */
#include "ai/map/ui/reply_text_view.h"

#include "app/frame/scroll_edges.h"
#include "support/wait_until.h"

#include <QScrollBar>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

TEST(ReplyTextViewTest, PiecesWithinAFrameArriveTogetherAndTheViewEndsAtTheBottom) {
  ScrollEdgeNotifier edges;
  ReplyTextView view(&edges);
  view.resize(300, 120);
  view.show();
  QString whole;
  for (int i = 0; i < 400; ++i) {
    // The tags and the entity must come out as typed, since the visible text is compared with the
    // raw pieces.
    const QString piece = QStringLiteral("line %1 <b>&amp;</b>\n").arg(i);
    whole += piece;
    view.appendPiece(piece);
  }
  // The first piece shows at once; the rest wait for the next frame but already count.
  EXPECT_EQ(view.reply(), whole);
  EXPECT_LT(view.toPlainText().size(), whole.size());
  ASSERT_TRUE(waitUntil([&] { return view.toPlainText() == whole; }));
  ASSERT_TRUE(waitUntil([&] { return view.verticalScrollBar()->value() == view.verticalScrollBar()->maximum(); }));
  // Without text taller than the view, value and maximum would both be 0 and the check above would
  // prove nothing.
  EXPECT_GT(view.verticalScrollBar()->maximum(), 0);
  EXPECT_TRUE(waitUntil([&] { return !edges.value().atTop && edges.value().atBottom; }));
}

TEST(ReplyTextViewTest, ShowingTheWholeReplyAddsOnlyWhatIsMissingOrStartsAfresh) {
  ReplyTextView view;
  view.appendPiece(QStringLiteral("first "));
  view.appendPiece(QStringLiteral("second"));
  // Starts with the text already there; "other" below follows an emptied view.
  view.showReply(QStringLiteral("first second third"));
  EXPECT_EQ(view.toPlainText(), QStringLiteral("first second third"));
  view.showReply(QString());
  EXPECT_EQ(view.toPlainText(), QString());
  EXPECT_EQ(view.reply(), QString());
  view.showReply(QStringLiteral("other"));
  EXPECT_EQ(view.toPlainText(), QStringLiteral("other"));
}

} // namespace
} // namespace corvane::test
