/*
 * Builds editor documents run by run or from stored text, writes them as HTML and reads them back.
 * Most comparisons are made on the JSON or HTML text, so a failure prints both forms in full. The
 * cases cover what survives the trip, what is normalised on the way, such as highlight colours and
 * trailing breaks, and what the writer leaves out.
 */
#include "view/editor_document.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Sets five attributes without a value and the link with one. The round trip below compares
// exactly, so it holds only if set() gives the background the same colour the HTML reader gives a
// mark.
TextAttributes all(const QString& link) {
  TextAttributes a;
  for (TextAttribute attribute : {TextAttribute::bold, TextAttribute::italic, TextAttribute::underline,
                                  TextAttribute::strike, TextAttribute::background})
    a.set(attribute);
  a.set(TextAttribute::link, link);
  return a;
}

TEST(EditorDocument, RoundTripKeepsTextBreaksAndTheSixAttributes) {
  EditorDocument document;
  document.append(QStringLiteral("plain "));
  document.append(QStringLiteral("every"), all(QStringLiteral("https://example.org/x?a=1&b=2")));
  // The break at the start of this run ends the line begun by the two runs before it, so lines and
  // runs do not coincide. The angle brackets need escaping in the HTML.
  document.append(QStringLiteral("\nsecond <line>\n"));
  TextAttributes italic;
  italic.italic = true;
  document.append(QStringLiteral("third"), italic);
  document.append(QStringLiteral("\n"));

  // A closing paragraph and the final break both end the last line, so the document read back
  // carries one more trailing break; everything before it comes back exactly.
  const QString html = editorDocumentToHtml(document);
  EditorDocument expected = document;
  expected.append(QStringLiteral("\n"));
  EXPECT_EQ(htmlToEditorDocument(html).toJsonText(), expected.toJsonText());
  // The HTML is stable although the document gained a break, since empty lines at the end are not
  // written.
  EXPECT_EQ(editorDocumentToHtml(htmlToEditorDocument(html)), html);
}

TEST(EditorDocument, AnyBackgroundComesBackAsTheHighlight) {
  TextAttributes green;
  // A colour other than the highlight: the HTML carries a plain mark without a colour, so green
  // cannot come back.
  green.background = QStringLiteral("#00FF00");
  EditorDocument document;
  document.append(QStringLiteral("x"), green);
  document.append(QStringLiteral("\n"));
  const EditorDocument back = htmlToEditorDocument(editorDocumentToHtml(document));
  EXPECT_EQ(back.operations.first().attributes.background, QStringLiteral("#FFF176"));
}

TEST(EditorDocument, EmptyAndBlankDocuments) {
  EXPECT_TRUE(buildEditorDocument(std::nullopt).isEmpty());
  EXPECT_TRUE(buildEditorDocument(QStringLiteral(" \n\t")).isEmpty());
  // A document of one bare break counts as empty and gives no paragraph at all.
  EXPECT_EQ(editorDocumentToHtml(EditorDocument{{{QStringLiteral("\n"), {}}}}), QString());
  EXPECT_EQ(editorDocumentToHtml(EditorDocument{{{QStringLiteral("a\n\n\n"), {}}}}), QStringLiteral("<p>a</p>"));
  EXPECT_EQ(editorDocumentToHtml({}), QString());
}

TEST(EditorDocument, PlainTextBecomesLinesWithoutAttributes) {
  const EditorDocument document = buildEditorDocument(QStringLiteral("one\ntwo"));
  EXPECT_EQ(document.toJsonText(), QStringLiteral(R"([{"insert":"one\ntwo\n"}])"));
}

TEST(EditorDocument, DisallowedLinkInADocumentIsNotWritten) {
  TextAttributes bad;
  // Set directly on the document, so the HTML reader cannot have filtered it. This proves that the
  // writer checks links itself and keeps the text.
  bad.link = QStringLiteral("javascript:alert(1)");
  EXPECT_EQ(editorDocumentToHtml(EditorDocument{{{QStringLiteral("x"), bad}, {QStringLiteral("\n"), {}}}}),
            QStringLiteral("<p>x</p>"));
}

} // namespace
} // namespace corvane
