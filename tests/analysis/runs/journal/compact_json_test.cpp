/*
 * Compares a reader for a narrow, compact form of JSON with the general library. Inside that form
 * both must give the same value; outside it the reader must answer with nothing, which tells the
 * caller to use the library and does not mean that the text is invalid.
 */
#include "analysis/runs/journal/compact_json.h"
#include "app/log/ordered_json_reader.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// The library's reading of the same text, or none where it refuses it.
std::optional<nlohmann::ordered_json> libraryReading(const QString& text) {
  // Held in a variable because the parser is given only a view of these bytes.
  const QByteArray utf8 = text.toUtf8();
  return tryParseOrderedJson(std::string_view(utf8.constData(), size_t(utf8.size())));
}

TEST(CompactJsonTest, ReadsTheCompactFormAsTheLibraryDoes) {
  const QString cases[] = {
      R"({"parentKey":"root","nodes":[{"key":"a","id":"n1","hash":"t:00000000"}],"edges":[],"stackOwned":true})",
      R"({"a":null,"b":false,"c":[1,-2,0,-0,123456789012345678],"d":{}})",
      R"(["é","日本","😀",""])",
      R"({"k":1,"k":2,"j":3})",  // a repeated key keeps its place and takes the last value
      "7",
      "\"text\"",
      R"([[[[]]],{"x":[{}]}])",
  };
  for (const QString& text : cases) {
    const auto compact = readCompactJson(text);
    ASSERT_TRUE(compact.has_value()) << text.toStdString();
    // Equal dumps also pin the order of the keys, which matters for the repeated "k".
    EXPECT_EQ(compact->dump(), libraryReading(text)->dump()) << text.toStdString();
    EXPECT_EQ((*compact == *libraryReading(text)), true);
  }
  // Signed and unsigned numbers of the same value compare equal and dump alike, so their kind is
  // checked separately.
  EXPECT_TRUE(readCompactJson(QStringLiteral("[5]"))->at(0).is_number_unsigned());
  EXPECT_TRUE(readCompactJson(QStringLiteral("[-5]"))->at(0).is_number_integer());
}

TEST(CompactJsonTest, LeavesEverythingElseToTheLibrary) {
  // Valid JSON such as "{ }" or "[1.5]" stands here beside broken text. Some cases sit just past a
  // limit: 19 digits, where 18 are read above, and 65 nested arrays.
  const QString cases[] = {
      "",          " {}",        "{ }",           R"({"a" :1})",      R"(["a\"b"])",      R"(["a\u0041"])",
      "[1.5]",     "[2.0]",      "[1e3]",         "[01]",             "[-]",              "[1234567890123456789]",
      "[1,]",      "{\"a\":1,}", "{\"a\"}",       "[1]x",             "[1] ",             "{}{}",
      "[tru]",     "[nul]",      "\"open",        "[\"\x01\"]",       QString(65, u'[') + QString(65, u']'),
      QString(QChar(0xD800)),    "[" + QString(QChar(0xDC00)) + "]",
  };
  for (const QString& text : cases) EXPECT_EQ(readCompactJson(text), std::nullopt) << text.toStdString();
  QString members = "{";
  // Builds members "k0" to "k64", 65 in all; the last comma then becomes the closing brace.
  for (int i = 0; i < 65; ++i) members += QStringLiteral("\"k%1\":%1,").arg(i);
  members.back() = u'}';
  EXPECT_EQ(readCompactJson(members), std::nullopt);
}

} // namespace
} // namespace corvane
