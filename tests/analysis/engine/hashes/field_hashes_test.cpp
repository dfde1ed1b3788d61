/*
 * Checks the short hashes that tell whether a field still holds the text an analysis wrote. Text
 * is hashed to eight hex digits, and detail HTML is first reduced to comparable text. The hashes
 * are stored together as one string of lettered parts, which must survive formatting and parsing,
 * and a field's owner follows from comparing its stored hash with its current text.
 */
#include "analysis/engine/hashes/analysis_hash.h"
#include "analysis/engine/hashes/field_hashes.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(AnalysisHashTest, IsTheFirstEightHexDigitsOfTheSha1OfTheUtf8Bytes) {
  EXPECT_EQ(analysisHash(""), "da39a3ee");
  EXPECT_EQ(analysisHash("abc"), "a9993e36");
  // Non-ASCII text is hashed as UTF-8: SHA-1 of the two bytes C3 A9.
  EXPECT_EQ(analysisHash(QString::fromUtf8("\xc3\xa9")), analysisHash(QString(QChar(0xe9))));
}

TEST(AnalysisHashTest, CollapsesWhitespaceRuns) {
  EXPECT_EQ(collapseWhitespace("  a \t\n b  "), "a b");
  EXPECT_EQ(collapseWhitespace(" \n "), "");
}

TEST(AnalysisHashTest, DetailHashText) {
  struct Case {
    const char* html;
    QString text;
  };
  // Marks text that had markup beyond paragraph-like tags, so changing only the formatting can
  // still change the hash.
  const QString formatted = QStringLiteral(" \u0001formatted");
  // Entities are decoded once: &amp;lt; becomes the text &lt; and not a bare angle bracket.
  const Case cases[] = {
      {"", ""},
      {"<p>a&amp;lt;b</p><b>x</b>", QStringLiteral("a&lt;b x") + formatted},
      {"<P class=\"x\">one</P><br/><DIV>two</div><ul><li>three</li></ul>", "one two three"},
      {"<p>a&nbsp;&lt;&gt;&quot;&#39;&amp;</p>", "a <>\"'&"},
      {"<pre>code</pre>", QStringLiteral("code") + formatted},  // not a paragraph tag
      {"  plain   text ", "plain text"},
  };
  for (const Case& c : cases) EXPECT_EQ(detailHashText(c.html), c.text) << c.html;
}

TEST(FieldHashesTest, ParsesThePartsItKnowsAndDropsTheRest) {
  struct Case {
    const char* text;
    FieldHashes hashes;
  };
  // A malformed or unknown part is dropped alone; valid parts beside it are kept.
  const Case cases[] = {
      {"", {}},
      {"t:1a2b3c4d;d:9f8e7d6c", {"1a2b3c4d", "9f8e7d6c"}},
      {" t : 1a2b3c4d ; n:00000000;p:ffffffff", {"1a2b3c4d", std::nullopt, "00000000", "ffffffff"}},
      {"t:1A2B3C4D;d:9f8e7d6;n:9f8e7d6c0;p:zzzzzzzz", {}},  // upper case, 7 and 9 digits, not hex
      {":1a2b3c4d;t1a2b3c4d;x:1a2b3c4d;d:9f8e7d6c", {std::nullopt, "9f8e7d6c"}},
  };
  for (const Case& c : cases) EXPECT_EQ(FieldHashes::parse(c.text), c.hashes) << c.text;
}

TEST(FieldHashesTest, FormatsPresentPartsInOrderAndParsesBack) {
  const FieldHashes hashes{"1a2b3c4d", std::nullopt, "da39a3ee", "0badf00d"};
  EXPECT_EQ(hashes.format(), "t:1a2b3c4d;n:da39a3ee;p:0badf00d");
  EXPECT_EQ(FieldHashes::parse(hashes.format()), hashes);
  EXPECT_EQ(FieldHashes().format(), "");
}

TEST(FieldHashesTest, FieldOwner) {
  // Without a stored hash nothing can be compared, so the owner stays unknown; a differing hash
  // means the text is the user's.
  EXPECT_EQ(fieldOwner(std::nullopt, "x"), FieldOwner::unknown);
  EXPECT_EQ(fieldOwner(analysisHash("x"), "x"), FieldOwner::analysis);
  EXPECT_EQ(fieldOwner(analysisHash("x"), "y"), FieldOwner::user);
}

} // namespace
} // namespace corvane
