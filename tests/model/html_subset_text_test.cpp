/*
 * Pins how the HTML subset turns into plain text and how plain text is escaped back into it,
 * ending in a round trip through both directions.
 */
#include "model/html_subset_text.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(HtmlSubsetText, PlainTextCases) {
  struct Case {
    const char* html;
    bool singleLine;
    const char* expected;
  };
  // Entities are decoded once, so a doubly escaped sign stays escaped once. Four breaks shrink to
  // two line feeds, but become four spaces on a single line.
  const Case cases[] = {
      {"<p>a</p><p>b</p>", false, "a\nb"},
      {"<p>a</p><p>b</p>", true, "a b"},
      {"<P>x</P><BR>y", false, "x\n\ny"},
      {"a<br />b<br/>c<br  >d", false, "a\nb\nc\nd"},
      {"a &amp;lt; b", false, "a &lt; b"},
      {"&quot;q&quot;&nbsp;&gt;&lt;", false, "\"q\" ><"},
      {"a<br><br><br><br>b", false, "a\n\nb"},
      {"a<br><br><br><br>b", true, "a    b"},
      {"<b></b><i></i>", false, ""},
      {"<ul><li>one</li><li>two</li></ul>", false, "one\ntwo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    EXPECT_EQ(htmlToPlainText(c.html, c.singleLine), QString(c.expected));
  }
}

TEST(HtmlSubsetText, EscapeAndAppendParagraph) {
  EXPECT_EQ(escapeHtmlText("a&b <c> \"d\""), "a&amp;b &lt;c&gt; &quot;d&quot;");
  EXPECT_EQ(appendHtmlParagraph(std::nullopt, "x < y"), "<p>x &lt; y</p>");
  EXPECT_EQ(appendHtmlParagraph(QString("<p>old</p>"), "new"), "<p>old</p><p>new</p>");
  // The outer spaces are lost on the way back, hence the trimmed expectation.
  const QString text = "  R&D: <tags> & \"quotes\" &amp; more ";
  EXPECT_EQ(htmlToPlainText(appendHtmlParagraph(std::nullopt, text)), text.trimmed());
}

} // namespace
} // namespace corvane
