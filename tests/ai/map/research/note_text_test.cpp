/*
 * Checks the text side of research notes: cleaning a model reply, writing it as HTML with its
 * sources, reading that HTML back as text and cutting previews. A slower cleaning built from
 * regular expressions serves as the yardstick for cleanNoteText(), and one table of replies is run
 * through both and then on to researchNoteHtml(). The expected HTML of each row is also read back
 * with researchNoteText(), which ties writing and reading together.
 */
#include "ai/map/apply/edit_vocabulary.h"
#include "ai/map/research/note_cleaning.h"
#include "ai/map/research/research_note_html.h"

#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

// The cleaning written as the expressions it must equal, to hold the fast scan against.
QString cleanedByExpressions(const QString& reply) {
  // Double-dollar math is tried first, and the lookarounds keep a single-dollar match from
  // starting or ending on one half of a double dollar. The dot also matches newlines here, so a
  // formula may span lines.
  static const QRegularExpression math(
      QStringLiteral(R"(\$\$.*?\$\$|\\\[.*?\\\]|\\\(.*?\\\)|(?<!\$)\$(?!\$).*?(?<!\$)\$(?!\$))"),
      QRegularExpression::DotMatchesEverythingOption);
  // The leading whitespace may run over several lines, so blank lines just above a fence go with
  // it: "Text", two blank lines and a fence leave a single empty line.
  static const QRegularExpression fence(QStringLiteral(R"(^\s*```.*$)"), QRegularExpression::MultilineOption);
  // At most six hashes go, so seven leave one behind, and a fourth leading space keeps the line as
  // it is.
  static const QRegularExpression header(QStringLiteral(R"(^\s{0,3}#{1,6}\s*)"));
  static const QRegularExpression marker(QStringLiteral(R"(^\s*([*\-+]|\d+[.)])\s+)"));
  static const QRegularExpression tag(QStringLiteral("<[a-zA-Z/][^>]*>"));
  static const QRegularExpression breaks(QStringLiteral("\n{3,}"));
  static const QRegularExpression held(QStringLiteral("CVXMATH(\\d+)ENDCVX"));
  QStringList spans;
  QString text;
  qsizetype at = 0;
  // Formulas are swapped for numbered placeholders before tags are removed. In a reply such as
  // $a<b$ followed by an italic tag, the tag expression would otherwise match from the less-than
  // sign to the end of that tag.
  for (auto it = math.globalMatch(reply); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    text += reply.mid(at, m.capturedStart() - at) + QStringLiteral("CVXMATH%1ENDCVX").arg(spans.size());
    spans << m.captured();
    at = m.capturedEnd();
  }
  text += reply.mid(at);
  text.replace(fence, QString());
  QStringList lines = text.split(u'\n');
  // The marker is looked for after the header is gone, so a line that has both, such as "# -
  // item", loses both.
  for (QString& line : lines) {
    if (const auto m = header.match(line); m.hasMatch()) line.remove(m.capturedStart(), m.capturedLength());
    if (const auto m = marker.match(line); m.hasMatch()) line.remove(m.capturedStart(), m.capturedLength());
  }
  text = lines.join(u'\n');
  text.remove(tag);
  // Runs of newlines shrink while formulas are still placeholders, so blank lines inside a formula
  // survive.
  text.replace(breaks, QStringLiteral("\n\n"));
  text = text.trimmed();
  QString out;
  at = 0;
  for (auto it = held.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    // A number with no span behind it was in the reply itself. With one formula held,
    // CVXMATH7ENDCVX asks for index 7 and is put back as written.
    const qsizetype index = m.captured(1).toLongLong();
    out += text.mid(at, m.capturedStart() - at) + (index < spans.size() ? spans[index] : m.captured());
    at = m.capturedEnd();
  }
  return out + text.mid(at);
}

struct NoteCase {
  const char* name;
  QString reply;
  QString note;      // what the cleaning keeps
  QString noteHtml;  // the note written from it, without sources
};

const NoteCase kCases[] = {
    {"display math with a less-than, then an italic tag",
     QStringLiteral("Energy:\n$$E < mc^2$$ and <i>more</i>."), QStringLiteral("Energy:\n$$E < mc^2$$ and more."),
     QStringLiteral("<p>Energy:\n$$E &lt; mc^2$$ and more.</p>")},
    {"inline parenthesised math", QStringLiteral(R"(The rate \(k < 1\) <b>holds</b>.)"), QStringLiteral(R"(The rate \(k < 1\) holds.)"),
     QStringLiteral(R"(<p>The rate \(k &lt; 1\) holds.</p>)")},
    {"fences, header and list markers",
     QStringLiteral("## Overview\n```python\nx = 1\n```\n1. First point\n- second\n* third\n+ fourth\n**bold** stays"),
     QStringLiteral("Overview\n\nx = 1\n\nFirst point\nsecond\nthird\nfourth\n**bold** stays"),
     QStringLiteral("<p>Overview</p>\n<p>x = 1</p>\n<p>First point\nsecond\nthird\nfourth\n**bold** stays</p>")},
    {"dollar math holding a less-than", QStringLiteral("When $a<b$ then b wins."), QStringLiteral("When $a<b$ then b wins."),
     QStringLiteral("<p>When $a&lt;b$ then b wins.</p>")},
    {"an image tag with a handler", QStringLiteral("Look <img onerror=x> here"), QStringLiteral("Look  here"),
     QStringLiteral("<p>Look  here</p>")},
    {"ampersand and an escaped entity", QStringLiteral("Salt & pepper, &lt;b&gt; as written"),
     QStringLiteral("Salt & pepper, &lt;b&gt; as written"), QStringLiteral("<p>Salt &amp; pepper, &amp;lt;b&amp;gt; as written</p>")},
    {"blank runs and paragraphs", QStringLiteral("\n\nOne.\n\n\n\n\nTwo.\n   \n\n"), QStringLiteral("One.\n\nTwo."),
     QStringLiteral("<p>One.</p>\n<p>Two.</p>")},
    {"unclosed marks stay text", QStringLiteral(R"(Open \( and $ and <a never closed)"), QStringLiteral(R"(Open \( and $ and <a never closed)"),
     QStringLiteral(R"(<p>Open \( and $ and &lt;a never closed</p>)")},
    {"seven hashes and an indented header", QStringLiteral("####### deep\n   # three spaces\n    # four spaces"),
     QStringLiteral("# deep\nthree spaces\n    # four spaces"), QStringLiteral("<p># deep\nthree spaces\n    # four spaces</p>")},
    {"a placeholder look-alike in the reply", QStringLiteral("CVXMATH7ENDCVX and $x$"), QStringLiteral("CVXMATH7ENDCVX and $x$"),
     QStringLiteral("<p>CVXMATH7ENDCVX and $x$</p>")},
    {"blank lines with spaces before a fence", QStringLiteral("Text\n  \n\t\n```\ncode\n```"), QStringLiteral("Text\n\ncode"),
     QStringLiteral("<p>Text</p>\n<p>code</p>")},
};

TEST(ResearchNoteText, CleaningEqualsTheExpressionsAndTheNoteEscapesWhatRemains) {
  for (const NoteCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const QString cleaned = cleanNoteText(c.reply);
    EXPECT_EQ(cleaned, cleanedByExpressions(c.reply));
    // The expected literal is checked as well, so a mistake shared by both cleanings still shows.
    EXPECT_EQ(cleaned, c.note);
    EXPECT_EQ(researchNoteHtml(cleaned, {}), c.noteHtml);
    // Reading the note back as text gives the cleaned note.
    EXPECT_EQ(researchNoteText(c.noteHtml), cleaned.trimmed().replace(QRegularExpression("\n{3,}"), "\n\n"));
  }
}

// Titles and ids count as plain text, so an entity in a title is escaped once more. The source
// with a javascript address keeps its title and id but gets no link.
TEST(ResearchNoteText, SourcesAreEscapedAndOnlyWebLinksStayLinks) {
  const QList<PaperSource> sources{
      {QStringLiteral("2101.00001"), QStringLiteral("Codes & <i>bounds</i>"), QStringLiteral("https://arxiv.org/abs/2101.00001?a=1&b=\"2\"")},
      {QStringLiteral("bad<id"), QStringLiteral("&lt; kept"), QStringLiteral("javascript:alert(1)")},
  };
  EXPECT_EQ(researchNoteHtml(QStringLiteral("Body."), sources),
            QStringLiteral("<p>Body.</p>\n<p><b>Sources</b></p>\n"
                           "<p><a href=\"https://arxiv.org/abs/2101.00001?a=1&amp;b=&quot;2&quot;\">Codes &amp; &lt;i&gt;bounds&lt;/i&gt;</a>"
                           " (arXiv:2101.00001)</p>\n"
                           "<p>&amp;lt; kept (arXiv:bad&lt;id)</p>"));
}

// Decoding the ampersand first would turn &amp;lt; into &lt; and then into a less-than sign,
// making written text look like a tag.
TEST(ResearchNoteText, NoteToTextDecodesTheAmpersandLast) {
  struct Case {
    QString html;
    QString text;
  };
  const Case cases[] = {
      {QStringLiteral("<p>&amp;lt;b&amp;gt;</p>"), QStringLiteral("&lt;b&gt;")},
      {QStringLiteral("<p>a&nbsp;&lt;&gt;&quot;</p><div>b</div>"), QStringLiteral("a <>\"\n\nb")},
      {QStringLiteral("one<br>two<BR/>three<br />four"), QStringLiteral("one\ntwo\nthree\nfour")},
      {QStringLiteral("<p>x</p>\n\n\n\n<p>y</p>"), QStringLiteral("x\n\ny")},
  };
  for (const Case& c : cases) EXPECT_EQ(researchNoteText(c.html), c.text) << c.html.toStdString();
}

TEST(ResearchNoteText, PreviewsCutAtAHundredUnitsWithoutSplittingACharacter) {
  const QString hundred(100, u'a');
  EXPECT_EQ(contributionPreview(hundred), hundred);
  EXPECT_EQ(contributionPreview(hundred + u'b'), hundred + QStringLiteral("…"));
  // An emoji whose two units straddle the cut is left out whole.
  const QString emojiAtCut = QString(99, u'a') + QStringLiteral("😀") + QStringLiteral("tail");
  EXPECT_EQ(contributionPreview(emojiAtCut), QString(99, u'a') + QStringLiteral("…"));
  // 98 letters and the two units of the emoji fill the hundred exactly, so it stays; the dots come
  // on top.
  const QString emojiBefore = QString(98, u'a') + QStringLiteral("😀") + QStringLiteral("tail");
  EXPECT_EQ(contributionPreview(emojiBefore), QString(98, u'a') + QStringLiteral("😀…"));
}

TEST(ResearchNoteText, UnclosedMarksInBulkStayAsWritten) {
  for (const QString& piece : {QStringLiteral("\\("), QStringLiteral("<a"), QStringLiteral("\\[")}) {
    SCOPED_TRACE(piece.toStdString());
    // The expressions can search to the end of the text from each unclosed mark, so only the
    // shorter run goes through them; the long run is given to cleanNoteText() alone.
    const QString few = piece.repeated(2'000);
    EXPECT_EQ(cleanNoteText(few), few);
    EXPECT_EQ(cleanedByExpressions(few), few);
    const QString many = piece.repeated(100'000);
    EXPECT_EQ(cleanNoteText(many), many);
  }
}

} // namespace
} // namespace corvane::test
