/*
 * Checks how a node's stored attribute list is read, from a text passed in and from the node's
 * row: what does not parse as a JSON array gives an empty list instead of an error.
 */
#include "revert_plan_fixture.h"

#include "analysis/runs/revert/revert_attributes.h"

namespace corvane::test {
namespace {

TEST(ParseAttributeListTest, KeepsOnlyEntriesWithATextKeyAndValue) {
  const NodeAttributeList ana{{"owner", "ana"}};
  // Entries are judged one by one, so a bad one does not cost its neighbours. Extra members are
  // dropped, while empty values and repeated keys stay in order. The last text, 100,000 unclosed
  // brackets, must give an empty list too.
  const QList<std::pair<std::optional<QString>, NodeAttributeList>> cases{
      {std::nullopt, {}},
      {QString(), {}},
      {QStringLiteral("not json"), {}},
      {QStringLiteral(R"({"key":"owner","value":"ana"})"), {}},
      {QStringLiteral(R"([{"key":"owner","value":"ana"}])"), ana},
      {QStringLiteral(R"([1, null, "x", [], {"key":"owner"}, {"key":2,"value":"v"}, {"key":"k","value":false},)"
                      R"( {"key":"owner","value":"ana","extra":1}])"),
       ana},
      {QStringLiteral(R"([{"key":"a","value":""},{"key":"a","value":"2"},{"key":"cvx.analysisRole","value":"x"}])"),
       {{"a", ""}, {"a", "2"}, {"cvx.analysisRole", "x"}}},
      {QString(QStringLiteral("[").repeated(100'000)), {}},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text.value_or(QStringLiteral("<none>")).left(80).toStdString());
    EXPECT_EQ(parseAttributeList(text), expected);
  }
}

class ReadNodeAttributesTest : public CommandsFixture {};

TEST_F(ReadNodeAttributesTest, ReadsTheStoredListLenientlyAndNothingForAMissingNode) {
  // The bare 7 is dropped and the entry beside it kept.
  db().execute(R"(UPDATE nodes SET attributes_json = '[{"key":"owner","value":"ana"},7]' WHERE id = 'a')");
  db().execute("UPDATE nodes SET attributes_json = '{broken' WHERE id = 'b'");
  EXPECT_EQ(readNodeAttributes(store, "a"), (NodeAttributeList{{"owner", "ana"}}));
  EXPECT_TRUE(readNodeAttributes(store, "b").isEmpty());
  EXPECT_TRUE(readNodeAttributes(store, "gone").isEmpty());
}

} // namespace
} // namespace corvane::test
