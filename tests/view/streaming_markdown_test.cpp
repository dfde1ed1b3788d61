/*
 * Checks that Markdown arriving in pieces can be rendered step by step with the same result. The
 * table test pins the offset up to which later text can change nothing. The view test feeds a
 * growing reply to one view and compares it with a second view given the whole reply at once.
 */
#include "recording_url_launcher.h"
#include "view/markdown_closed_blocks.h"
#include "view/ui/markdown_math_view.h"

#include <QTextBlock>

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(ClosedMarkdownEnd, EndsAfterTheLastBlankLineThatNoLaterTextCanJoin) {
  struct Case {
    const char* name;
    QString text;
    qsizetype end;
  };
  // Each end counts characters to just past a blank line: "One." is 4 and two newlines make 6. In
  // the closed fence case the blank line ending at 10 is passed over, and the end is 20, after the
  // closing fence and its blank line.
  const Case cases[] = {
      {"one open paragraph", "Some text", 0},
      {"a paragraph, a blank line, the next begun", "One.\n\nTwo", 6},
      {"two blank lines", "One.\n\n\nTwo", 7},
      {"the blank line still last", "One.\n\n", 0},
      {"a list item may follow", "- a\n\n- b", 0},
      {"an ordered item may follow", "1. a\n\n2. b", 0},
      {"too little to tell", "One.\n\n12", 0},
      {"a number that opens no item", "One.\n\n12 monkeys", 6},
      {"an indented continuation", "- a\n\n  more", 0},
      {"a blank line inside a fence", "```\ncode\n\nmore\n```\n\nAfter", 20},
      {"a fence still open", "```\ncode\n\nmore", 0},
      {"display math with a blank line", "$$\nx\n\ny\n$$\n\nAfter", 12},
      {"bracket math still open", "\\[\nx\n\nAfter", 0},
      {"bracket math closed", "\\[\nx\n\\]\n\nAfter", 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(closedMarkdownEnd(c.text), c.end);
  }
  // Scanning on from an earlier end gives what a scan from the start gives.
  const QString text = QStringLiteral("A.\n\nB.\n\n$$\nx\n\n$$\n\nC.\n\nD");
  // The 9-character prefix stops at the first $ of the math block, so the resumed scan starts at 8
  // or earlier, outside the math.
  EXPECT_EQ(closedMarkdownEnd(text, closedMarkdownEnd(text.left(9))), closedMarkdownEnd(text));
}

class StreamingMarkdownTest : public ::testing::Test {
 protected:
  test::RecordingUrlLauncher links;
};

TEST_F(StreamingMarkdownTest, PieceByPieceEndsAsOneRenderAndKeepsTheClosedBlocks) {
  const QString reply = QStringLiteral(
      "# Heading\n\nA paragraph with $x^2$ and arXiv:1706.03762.\n\n$$\n\\frac{a}{b}\n$$\n\n"
      "- one\n- two\n\n```\ncode\n\nmore\n```\n\nThe end with $y$.");
  MarkdownMathView whole(links);
  whole.setMarkdown(reply);
  MarkdownMathView streamed(links);
  QTextBlock first;
  for (qsizetype at = 1; at <= reply.size(); at += 3) {
    streamed.setStreamingMarkdown(reply.left(at));
    // Once the heading is closed its block is never written again.
    if (!first.isValid() && at > 12) {
      // Taken at 13, when text follows the 11 characters of heading and blank line; a rewritten
      // block would lose the state 7.
      first = streamed.document()->firstBlock();
      first.setUserState(7);
    }
  }
  // Steps of 3 can stop short of the full length.
  streamed.setStreamingMarkdown(reply);
  EXPECT_EQ(streamed.toPlainText(), whole.toPlainText());
  EXPECT_EQ(streamed.document()->firstBlock().userState(), 7);
  EXPECT_EQ(streamed.tapTargets(), whole.tapTargets());
  // Text that does not continue what is shown is shown afresh.
  streamed.setStreamingMarkdown(QStringLiteral("Other"));
  EXPECT_EQ(streamed.toPlainText(), "Other");
  EXPECT_TRUE(streamed.tapTargets().isEmpty());
}

} // namespace
} // namespace corvane
