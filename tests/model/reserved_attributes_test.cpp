/*
 * Checks how reserved node attributes, those whose key starts with "cvx.", are told from visible
 * ones, edited, merged and converted to and from JSON, and then which links a node may hold. Whole
 * lists are compared, so the order of entries and the fate of repeated keys are part of each
 * expectation. The cases share no state and build their input as ordered key and value pairs,
 * which lets a key occur twice.
 */
#include "model/node_links.h"
#include "model/reserved_attributes.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

NodeAttributeList list(std::initializer_list<std::pair<const char*, const char*>> entries) {
  NodeAttributeList result;
  for (const auto& [key, value] : entries) result.append(NodeAttribute{key, value});
  return result;
}

TEST(ReservedAttributes, ReservedKeyRuleTrimsAndIgnoresCase) {
  EXPECT_TRUE(isReservedAttributeKey(" CVX.AnalysisKey"));
  EXPECT_TRUE(isReservedAttributeKey("cvx.x"));
  // The dot belongs to the prefix, so the bare word stays an ordinary key.
  EXPECT_FALSE(isReservedAttributeKey("cvx"));
  EXPECT_FALSE(isReservedAttributeKey("owner"));
  EXPECT_EQ(visibleAttributes(list({{"a", "1"}, {" CVX.k", "2"}, {"b", "3"}})), list({{"a", "1"}, {"b", "3"}}));
}

TEST(ReservedAttributes, SetReservedAttributesCases) {
  const NodeAttributeList start = list({{"a", "1"}, {"cvx.x", "1"}, {"b", "2"}, {"cvx.x", "2"}});
  // The new value takes the place of the first "cvx.x", at index 1, and the repeat at index 3
  // goes.
  EXPECT_EQ(setReservedAttributes(start, {{"cvx.x", QString("3")}}), list({{"a", "1"}, {"cvx.x", "3"}, {"b", "2"}}));
  EXPECT_EQ(setReservedAttributes(start, {{"cvx.x", std::nullopt}}), list({{"a", "1"}, {"b", "2"}}));
  // A key the list lacks is appended; repeats of a key the change does not name both stay.
  EXPECT_EQ(setReservedAttributes(start, {{"cvx.y", QString("5")}}),
            list({{"a", "1"}, {"cvx.x", "1"}, {"b", "2"}, {"cvx.x", "2"}, {"cvx.y", "5"}}));
}

TEST(ReservedAttributes, SetReservedAttributesRefusesVisibleKeys) {
  try {
    // The acceptable "cvx.ok" comes first, so one visible key further on is enough to refuse the
    // whole call.
    setReservedAttributes(list({{"owner", "me"}}), {{"cvx.ok", QString("1")}, {"owner", QString("you")}});
    FAIL() << "expected an error";
  } catch (const InvalidArgumentError& error) {
    EXPECT_EQ(error.name(), "reserved");
    EXPECT_EQ(error.value(), "owner");
    EXPECT_EQ(error.message(), "not a reserved attribute name");
  }
}

TEST(ReservedAttributes, MergeEncodeAndMap) {
  // Visible entries come from the second list and reserved ones from the first, which is why "a"
  // disappears.
  EXPECT_EQ(mergeReservedAttributes(list({{"cvx.k", "1"}, {"a", "1"}}), list({{"b", "2"}})),
            list({{"b", "2"}, {"cvx.k", "1"}}));
  const NodeAttributeList second = list({{"a", "1"}, {"cvx.k", "K2"}});
  // Here the roles are the other way round: the second list supplies the reserved entries, so K2
  // replaces K.
  EXPECT_EQ(encodeNodeAttributes(list({{"cvx.k", "K"}, {"a", "1"}}), second),
            R"([{"key":"a","value":"1"},{"key":"cvx.k","value":"K2"}])");
  EXPECT_EQ(encodeNodeAttributes(list({{"b", "9"}}), second),
            R"([{"key":"b","value":"9"},{"key":"cvx.k","value":"K2"}])");
  // For a repeated key the last value wins, 3 over 1.
  EXPECT_EQ(reservedAttributeMap(list({{"cvx.a", "1"}, {"x", "0"}, {"cvx.b", "2"}, {"cvx.a", "3"}})),
            list({{"cvx.a", "3"}, {"cvx.b", "2"}}));
  EXPECT_EQ(decodeNodeAttributes(std::nullopt), NodeAttributeList{});
  EXPECT_EQ(decodeNodeAttributes(QString(R"([{"key":"a","value":"1"}])")), list({{"a", "1"}}));
  // In turn: no array, an entry without a value, a numeric key, truncated text and an entry that
  // is no object.
  for (const char* bad : {R"({"key":"a"})", R"([{"key":"a"}])", R"([{"key":1,"value":"1"}])", "[", R"(["a"])"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(decodeNodeAttributes(QString(bad)), FormatException);
  }
}

TEST(ReservedAttributes, StripAnalysisAttributesComparesExactly) {
  MapNode node;
  node.attributes = list({{"cvx.analysisKey", "k"}, {" CVX.AnalysisKey", "kept"}, {"cvx.analysisRole", "r"},
                          {"cvx.analysisHash", "h"}, {"note", "n"}});
  // The padded upper-case key survives although isReservedAttributeKey accepts it, and
  // "cvx.analysisRole" is kept too.
  EXPECT_EQ(stripAnalysisAttributes(node).attributes,
            list({{" CVX.AnalysisKey", "kept"}, {"cvx.analysisRole", "r"}, {"note", "n"}}));
  MapNode plain;
  plain.attributes = list({{"cvx.analysisManual", "true"}});
  EXPECT_EQ(stripAnalysisAttributes(plain), plain);
}

TEST(NodeLinks, NormaliseLink) {
  // Surrounding space is trimmed, but a scheme keeps the case it was written in; text without a
  // scheme gives no link.
  const std::vector<std::pair<std::optional<QString>, std::optional<QString>>> cases{
      {QString("  mailto:someone@example.org "), QString("mailto:someone@example.org")},
      {QString("HTTPS://Example.org/x"), QString("HTTPS://Example.org/x")},
      {QString("node:abc"), QString("node:abc")},
      {QString("NODE:abc"), QString("NODE:abc")},
      {QString("example.org"), std::nullopt},
      {QString("javascript:alert(1)"), std::nullopt},
      {QString("   "), std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const auto& [input, expected] : cases) {
    SCOPED_TRACE(input.value_or("<none>").toStdString());
    EXPECT_EQ(normaliseLink(input), expected);
  }
}

TEST(NodeLinks, ParseNodeLink) {
  EXPECT_EQ(parseNodeLink("node: n-1 "), QString("n-1"));
  EXPECT_EQ(parseNodeLink("node:   "), std::nullopt);
  // The prefix must be lower case here, while normaliseLink lets "NODE:abc" through.
  EXPECT_EQ(parseNodeLink("NODE:n-1"), std::nullopt);
  EXPECT_EQ(parseNodeLink("https://x"), std::nullopt);
  EXPECT_TRUE(isAllowedLinkScheme(QUrl("MailTo:x@y")));
  EXPECT_FALSE(isAllowedLinkScheme(QUrl("ftp://x")));
}

} // namespace
} // namespace corvane
