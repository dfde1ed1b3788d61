/*
 * Checks how formulas and arXiv citations are recognised inside markdown, both within a paragraph
 * and as blocks of their own. A small helper flattens a list of nodes into one line of text, so an
 * expected tree can be written as a string. Block tests look at the kind of node directly, because
 * the same dollars can become a block, display math within a paragraph, or plain code, depending
 * on what surrounds them.
 */
#include "view/math_markdown.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// The kinds and texts of the nodes below a paragraph, written one per line.
QString describe(const QList<MarkdownNode>& nodes) {
  // Each node gives one entry and the entries are joined with a bar: text "a ", display math "x"
  // and text " b" become `text:a |display:x|text: b`.
  QStringList lines;
  for (const MarkdownNode& node : nodes) {
    switch (node.kind) {
      case MarkdownKind::text: lines << QStringLiteral("text:") + node.text; break;
      // One kind covers both forms within a paragraph, and the display flag tells them apart.
      case MarkdownKind::mathInline:
        lines << (node.display ? QStringLiteral("display:") : QStringLiteral("inline:")) + node.text;
        break;
      case MarkdownKind::mathBlock: lines << QStringLiteral("block:") + node.text; break;
      // The identifier of a citation is read from the attribute, not from the text.
      case MarkdownKind::arxivCitation: lines << QStringLiteral("cite:") + node.attribute; break;
      // The source sits in a child node. value(0) gives a default node when there is none, so an
      // empty code span does not read past the list.
      case MarkdownKind::code: lines << QStringLiteral("code:") + node.children.value(0).text; break;
      // An unexpected kind turns into a word that no expected string contains, so it shows up as a
      // failure instead of being skipped.
      default: lines << QStringLiteral("other"); break;
    }
  }
  return lines.join(QLatin1Char('|'));
}

struct SyntaxCase {
  const char* name;
  const char* markdown;
  const char* expected;
};

// In the first row the dollar before the 6 closes the formula, so "5 and" is math, trimmed, and
// the 6 is left as text. A formula of blanks is no formula and keeps its dollars.
TEST(MathMarkdown, InlineSyntaxes) {
  const SyntaxCase cases[] = {
      {"dollars with text between", "$5 and $6", "inline:5 and|text:6"},
      {"doubled dollars are display, never inline", "a $$x$$ b", "text:a |display:x|text: b"},
      {"bracket display", "a \\[y\\] b", "text:a |display:y|text: b"},
      {"paren inline", "\\(z\\)", "inline:z"},
      {"blank formula is text", "$ $ x", "text:$ $ x"},
      {"new-style citation", "see arXiv:2401.01234v2", "text:see |cite:2401.01234v2"},
      {"old-style citation with one space", "arXiv: hep-th/9901001", "cite:hep-th/9901001"},
      {"citation inside math stays math", "$arXiv:2401.01234$", "inline:arXiv:2401.01234"},
      {"math in code stays source", "`$x$`", "code:$x$"},
      {"markdown inside math untouched", "$a*b*c$", "inline:a*b*c"},
  };
  for (const SyntaxCase& c : cases) {
    const MarkdownNode root = parseMathMarkdown(QString::fromUtf8(c.markdown));
    // ASSERT stops here because first() on an empty list is not allowed.
    ASSERT_EQ(root.children.size(), 1) << c.name;
    EXPECT_EQ(describe(root.children.first().children), QString::fromUtf8(c.expected)) << c.name;
  }
}

TEST(MathMarkdown, DisplayBlocks) {
  // No blank lines surround the block, so the delimiter lines alone must split the paragraph in
  // three.
  const MarkdownNode root = parseMathMarkdown(QStringLiteral("before\n$$\n\\sum_i x_i\n$$\nafter"));
  ASSERT_EQ(root.children.size(), 3);
  EXPECT_EQ(root.children[1].kind, MarkdownKind::mathBlock);
  EXPECT_EQ(root.children[1].text, QStringLiteral("\\sum_i x_i"));
  // The attribute keeps the source with its delimiters, while the text holds the bare formula.
  EXPECT_EQ(root.children[1].attribute, QStringLiteral("$$\n\\sum_i x_i\n$$"));

  // The closing bracket may stand on the last line of the formula.
  const MarkdownNode bracket = parseMathMarkdown(QStringLiteral("\\[\na\\]"));
  EXPECT_EQ(describe(bracket.children), QStringLiteral("block:a"));
}

TEST(MathMarkdown, BlockWhoseCloserIsFollowedByTextStaysMarkdown) {
  // Text after the closer rules out a block. The formula is still found, but as display math
  // inside one paragraph, followed by " tail".
  const MarkdownNode root = parseMathMarkdown(QStringLiteral("$$\na\n$$ tail"));
  ASSERT_EQ(root.children.size(), 1);
  EXPECT_EQ(root.children.first().kind, MarkdownKind::paragraph);
  EXPECT_EQ(describe(root.children.first().children), QStringLiteral("display:a|text: tail"));
}

TEST(MathMarkdown, FencedCodeKeepsItsDollars) {
  const MarkdownNode root = parseMathMarkdown(QStringLiteral("```\n$$\nx\n$$\n```"));
  ASSERT_EQ(root.children.size(), 1);
  EXPECT_EQ(root.children.first().kind, MarkdownKind::codeBlock);
  // The code ends with its own line break, which the block keeps.
  EXPECT_EQ(root.children.first().children.first().text, QStringLiteral("$$\nx\n$$\n"));
}

// Inline parsing skips block syntax, so a title beginning with a hash or a number loses nothing.
TEST(MathMarkdown, InlineTextKeepsBlockMarkersAsText) {
  EXPECT_EQ(describe(parseInlineMathMarkdown(QStringLiteral("# not a heading")).children),
            QStringLiteral("text:# not a heading"));
  EXPECT_EQ(describe(parseInlineMathMarkdown(QStringLiteral("1. one")).children), QStringLiteral("text:1. one"));
}

} // namespace
} // namespace corvane
