/*
 * Checks the view layer's text conversions with a table of input and expected text. Every
 * conversion is wrapped as a function from QString to QString, so HTML, markdown, LaTeX and TeX
 * preparation share one row format and one loop. A row points at its wrapper, the loop calls it
 * and compares the result as a whole string. A second test writes plain text as an HTML paragraph
 * and reads it back, which ties escaping and unescaping together.
 */
#include "model/html_subset_text.h"
#include "view/editor_document.h"
#include "view/latex_cleanup.h"
#include "view/markdown_lists.h"
#include "view/markdown_to_app_html.h"

#include <gtest/gtest.h>

#include <functional>

namespace corvane {
namespace {

using Conversion = std::function<QString(const QString&)>;

// htmlToPlainText is called with one argument here and with two below, so its bare name could not
// initialise a Conversion. The lambda settles which form a row gets.
const Conversion plainText = [](const QString& html) { return htmlToPlainText(html); };
const Conversion singleLine = [](const QString& html) { return htmlToPlainText(html, true); };
// Comparing the JSON text shows where one run of equal formatting ends and the next begins, which
// the plain text would hide.
const Conversion editorJson = [](const QString& html) { return htmlToEditorDocument(html).toJsonText(); };
// Goes to an editor document and back, so a row expects the writer's own form of the HTML, not its
// input: `<em><strong>x</strong></em>` comes back as `<p><i><b>x</b></i></p>`.
const Conversion roundTrip = [](const QString& html) { return editorDocumentToHtml(htmlToEditorDocument(html)); };
const Conversion appHtml = markdownToAppHtml;
const Conversion latex = normaliseLatex;
const Conversion lists = normaliseMarkdownLists;
const Conversion prepared = prepareTexForRenderer;

// Rows are filled by position, so the order of the fields matters. The conversion is held by
// pointer and must name one of the constants above, which outlive the table.
struct Case {
  const char* name;
  const Conversion* conversion;
  const char* input;
  const char* expected;
};

// Raw strings that hold markup or JSON use the delimiter j, because text such as `alert(1)">`
// contains the two characters that would end a raw string without one. In ordinary literals a
// backslash is doubled once for C++: the input of "doubled backslash halved" really holds two
// backslashes before each parenthesis, and its result one. In "no leading break" the empty first
// paragraph adds nothing, and the two breaks after x come from its closing paragraph and from the
// final break of the document.
const Case kCases[] = {
    // HTML subset to plain text
    {"paragraphs", &plainText, "<p>a</p><p>b</p>", "a\nb"},
    {"paragraphs single line", &singleLine, "<p>a</p><p>b</p>", "a b"},
    {"upper-case tags break", &plainText, "<P>x</P><BR>y", "x\n\ny"},
    {"escaped entity reads as written", &plainText, "a &amp;lt; b", "a &lt; b"},
    {"many breaks become two", &plainText, "a<br><br><br><br>b", "a\n\nb"},
    // HTML subset to editor documents
    {"nested attributes", &editorJson, "<b>bold <i>both</i></b> plain",
     R"j([{"insert":"bold ","attributes":{"bold":true}},{"insert":"both","attributes":{"bold":true,"italic":true}},{"insert":" plain\n"}])j"},
    {"no leading break", &editorJson, "<p></p><p>x</p>", R"j([{"insert":"x\n\n"}])j"},
    {"no double break", &editorJson, "<br><br>x", R"j([{"insert":"x\n"}])j"},
    {"javascript link dropped", &editorJson, R"j(<a href="javascript:alert(1)">x</a>)j", R"j([{"insert":"x\n"}])j"},
    {"single-quoted https link kept", &editorJson, "<a href='https://e.org/a?b=1&amp;c'>x</a>",
     R"j([{"insert":"x","attributes":{"link":"https://e.org/a?b=1&c"}},{"insert":"\n"}])j"},
    {"closing tag ends an attribute opened twice", &editorJson, "<b><b>a</b>b</b>",
     R"j([{"insert":"a","attributes":{"bold":true}},{"insert":"b\n"}])j"},
    {"mark edited as highlight", &editorJson, "<mark>m</mark>",
     R"j([{"insert":"m","attributes":{"background":"#FFF176"}},{"insert":"\n"}])j"},
    {"broken entity stays", &editorJson, "a &bogus; &#39;q&#39;", R"j([{"insert":"a &bogus; 'q'\n"}])j"},
    // editor documents back to HTML
    {"bold innermost", &roundTrip, "<em><strong>x</strong></em>", "<p><i><b>x</b></i></p>"},
    {"link around mark around bold", &roundTrip, R"j(<a href="mailto:a@b.org"><mark><b>x</b></mark></a>)j",
     R"j(<p><a href="mailto:a@b.org"><mark><b>x</b></mark></a></p>)j"},
    {"trailing empty lines dropped", &roundTrip, "a<br><br><br>", "<p>a</p>"},
    {"text escaped", &roundTrip, "1 &lt; 2 &amp; \"q\"", "<p>1 &lt; 2 &amp; &quot;q&quot;</p>"},
    {"lines become paragraphs", &roundTrip, "<div>a</div><li>b</li>c", "<p>a</p><p>b</p><p>c</p>"},
    // markdown to application HTML
    {"heading and list", &appHtml, "# T\n\n- a\n- b", "<p><b>T</b></p><p>• a</p><p>• b</p>"},
    {"all heading levels bold", &appHtml, "### Three", "<p><b>Three</b></p>"},
    {"formula restored unchanged", &appHtml, "x $a<b$", "<p>x $a&lt;b$</p>"},
    {"markdown inside math untouched", &appHtml, "$$a_1 *b* c_2$$", "<p>$$a_1 *b* c_2$$</p>"},
    {"nested math delimiters kept whole", &appHtml, "see \\(x = \\$5\\) here", "<p>see \\(x = \\$5\\) here</p>"},
    {"inline styles", &appHtml, "**b** *i* ~~s~~ `c<d`", "<p><b>b</b> <i>i</i> <s>s</s> c&lt;d</p>"},
    {"javascript markdown link dropped", &appHtml, "[x](javascript:alert(1))", "<p>x</p>"},
    {"allowed link kept", &appHtml, "[x](https://e.org/?a=1&b=2)", "<p><a href=\"https://e.org/?a=1&amp;b=2\">x</a></p>"},
    {"quote, code and rule", &appHtml, "> q\n\n---\n\n```\nint a<b;\n```", "<p>q</p><p>int a&lt;b;</p>"},
    {"empty list items dropped", &appHtml, "- a\n-\n- b", "<p>• a</p><p>• b</p>"},
    {"nested list items follow", &appHtml, "- a\n  - b", "<p>• a</p><p>• b</p>"},
    {"raw HTML stays text", &appHtml, "<script>x</script>", "<p>&lt;script&gt;x&lt;/script&gt;</p>"},
    {"token-like user text survives", &appHtml, "CVXMATH0ENDCVX and $x$", "<p>CVXMATH0ENDCVX and $x$</p>"},
    {"blank markdown", &appHtml, "  \n ", ""},
    // LaTeX clean-up
    {"display in text in display", &latex, "$$ \\text{ $$x^2$$ } $$", "$$x^2$$"},
    {"doubled backslash halved", &latex, "\\\\(a\\\\)", "\\(a\\)"},
    {"inline across lines becomes display", &latex, "\\(a\nb\\)", "\\[a\nb\\]"},
    {"inline on one line stays", &latex, "\\(a\\)", "\\(a\\)"},
    // list re-indent
    {"deep continuation pulled to item column", &lists, "1. x\n        y", "1. x\n   y"},
    {"fenced code untouched", &lists, "- a\n```\n        code\n```", "- a\n```\n        code\n```"},
    {"nested item kept", &lists, "- a\n  - b\n    c", "- a\n  - b\n    c"},
    // TeX preparation
    {"align becomes aligned", &prepared, "\\begin{align} a &= b \\label{e1} \\\\ c &= d \\nonumber \\end{align}",
     "\\begin{aligned} a &= b \\\\ c &= d \\end{aligned}"},
    {"bare line breaks wrapped", &prepared, "a \\\\ b", "\\begin{aligned}a \\\\ b\\end{aligned}"},
    {"array becomes matrix", &prepared, "\\begin{array}{cc} 1 & 2 \\end{array}", "\\begin{matrix} 1 & 2 \\end{matrix}"},
    {"starred and numbered environments", &prepared, "\\begin{alignat*}{2} x \\end{alignat*}\\tag{3}",
     "\\begin{aligned} x \\end{aligned}"},
};

// EXPECT lets the loop go on after a failing row, so one run reports every broken case. The row's
// name is printed with it, as the line number is the same for all of them.
TEST(Conversions, TableOfCases) {
  for (const Case& c : kCases) {
    // Both sides are decoded as UTF-8 because some expected texts hold a bullet, which is three
    // bytes there and has to become one character.
    EXPECT_EQ((*c.conversion)(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.name;
  }
}

// Starts from no earlier HTML, so the result holds just the new paragraph.
TEST(Conversions, PlainParagraphRoundTrip) {
  // The second text looks like an entity but is meant literally. Written without escaping it would
  // be read back as `&lt;`, so the test fails if the ampersand is not escaped. The third shows
  // that outer spaces are lost on the way: "  x  " returns as "x", hence the trimmed() on the
  // expected side.
  for (const QString& text : {QStringLiteral("a < b & \"c\" > d"), QStringLiteral("&amp;lt;"), QStringLiteral("  x  ")}) {
    EXPECT_EQ(htmlToPlainText(appendHtmlParagraph(std::nullopt, text)), text.trimmed());
  }
}

} // namespace
} // namespace corvane
