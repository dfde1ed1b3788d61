/*
 * Feeds extremely deep nesting to the markdown and TeX readers and checks that they return and
 * still show the text. One list of inputs goes through the chat view, the note view and the HTML
 * conversion. Two further tests probe the depth limits from both sides: moderate nesting must work
 * in full, and deeper nesting must be refused for formulas or flattened for quotes.
 */
#include "pinned_fonts.h"
#include "recording_url_launcher.h"
#include "view/markdown_to_app_html.h"
#include "view/markdown_tree.h"
#include "view/tex/math_typesetter.h"
#include "view/tex/tex_parser.h"
#include "view/ui/markdown_math_view.h"
#include "view/ui/rich_note_view.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

QString repeated(const QString& piece, int times) { return piece.repeated(times); }

// For depth 2 this gives `{{x}}`, so the braces balance at any depth.
QString nestedBraces(int depth) { return repeated("{", depth) + "x" + repeated("}", depth); }

// The shown text is matched as a substring and can be much shorter than the input.
struct HostileInput {
  const char* name;
  QString text;
  // A piece of the input the views must still show.
  QString shown;
};

// Inputs that once overflowed the stack of the markdown and TeX readers.
const QList<HostileInput>& hostileInputs() {
  // For formulas the shown part includes opening markers, because a formula that is refused stays
  // visible as source. For quotes, lists and emphasis just the x is expected, as the markers may
  // be consumed as markdown.
  static const QList<HostileInput> inputs{
      {"display formula nested 10,000 braces deep", "$$" + nestedBraces(10000) + "$$", repeated("{", 300) + "x"},
      {"inline formula nested 10,000 braces deep", "a $" + nestedBraces(10000) + "$ b", repeated("{", 300) + "x"},
      {"10,000 \\left(", "$$" + repeated("\\left(", 10000) + "x$$", repeated("\\left(", 50) + "x"},
      {"quote 30,000 deep", repeated(">", 30000) + " x", "x"},
      {"list 30,000 deep", repeated("- ", 30000) + "x", "x"},
      {"emphasis 30,000 deep", repeated("*", 30000) + "x" + repeated("*", 30000), "x"},
  };
  return inputs;
}

class HostileInputTest : public ::testing::Test {
 protected:
  test::RecordingUrlLauncher launcher;
};

TEST_F(HostileInputTest, DeepInputIsShownByEveryReaderWithoutCrashing) {
  for (const HostileInput& input : hostileInputs()) {
    // Adds the row's name to any failure below, since all rows share the same lines.
    SCOPED_TRACE(input.name);
    MarkdownMathView chat(launcher);
    chat.setBaseFont(test::pinnedFont(11));
    chat.setMarkdown(input.text);
    EXPECT_TRUE(chat.document()->toPlainText().contains(input.shown));

    RichNoteView note(launcher);
    // The note takes HTML, so the text is escaped first. Otherwise the quote markers would enter
    // it as raw markup characters.
    note.setNoteHtml("<p>" + input.text.toHtmlEscaped() + "</p>");
    EXPECT_TRUE(note.document()->toPlainText().contains(input.shown));

    // The output here is HTML and not displayed text, so the expected piece is escaped to match.
    EXPECT_TRUE(markdownToAppHtml(input.text).contains(input.shown.toHtmlEscaped()));
  }
}

// Brackets the formula limit without fixing it: 200 levels must parse and typeset, 300 nested
// braces must be refused.
TEST_F(HostileInputTest, FormulasDeeperThanTheLimitAreUnparsableAndShallowerOnesTypeset) {
  const BoxMathTypesetter typesetter;
  const QFont font = test::pinnedFont(11);
  // Braces, delimiters, roots and superscripts nest in different ways, so each has to reach 200 on
  // its own.
  for (const QString& tex : {nestedBraces(200), repeated("\\left(", 200) + "x" + repeated("\\right)", 200),
                             repeated("\\sqrt ", 200) + "x", repeated("x^{", 200) + "y" + repeated("}", 200)}) {
    // The first 40 characters are enough to tell the formulas apart and keep the message readable.
    SCOPED_TRACE(tex.left(40).toStdString());
    EXPECT_TRUE(parseTex(tex).has_value());
    EXPECT_TRUE(typesetter.typeset(tex, MathStyle::display, font).has_value());
  }
  // Some of these are also left unclosed. What counts is that the parser returns without a value
  // and does not exhaust the stack.
  for (const QString& tex : {nestedBraces(300), nestedBraces(10000), repeated("\\left(", 10000) + "x",
                             repeated("\\sqrt ", 10000) + "x", repeated("\\not", 10000) + "=", repeated("x^{", 10000)}) {
    SCOPED_TRACE(tex.left(40).toStdString());
    EXPECT_FALSE(parseTex(tex).has_value());
  }
}

// Follows the first child for as long as it is a quote, so `>> x` gives 2. It is a loop because
// recursion would itself depend on the depth being measured.
int quoteDepth(const MarkdownNode& root) {
  int depth = 0;
  const MarkdownNode* node = &root;
  while (!node->children.isEmpty() && node->children.first().kind == MarkdownKind::blockquote) {
    node = &node->children.first();
    ++depth;
  }
  return depth;
}

TEST_F(HostileInputTest, QuotesNestUpToTheLimitAndDeeperTextJoinsTheDeepestQuote) {
  const MarkdownNode shallow = parseMarkdown(repeated(">", 200) + " x");
  EXPECT_EQ(quoteDepth(shallow), 200);
  EXPECT_EQ(plainContent(shallow), "x");

  // The blank line makes two separate passages, so the test also shows that a later one is kept
  // once the limit has been reached.
  const MarkdownNode deep = parseMarkdown(repeated(">", 30000) + " first\n\n" + repeated(">", 30000) + " second");
  // A range instead of one number lets the limit move a little without breaking the test, while
  // 30,000 markers must still come out capped.
  EXPECT_LE(quoteDepth(deep), 256);
  EXPECT_GE(quoteDepth(deep), 200);
  EXPECT_TRUE(plainContent(deep).contains("first"));
  EXPECT_TRUE(plainContent(deep).contains("second"));
}

} // namespace
} // namespace corvane
