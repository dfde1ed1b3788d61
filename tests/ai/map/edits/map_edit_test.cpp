/*
 * Checks how a JSON object becomes a map edit and how the edit is written back. One table drives
 * the strict parser, which gives an edit or throws, and whose edit may still be incomplete. A
 * second table drives the lenient parser, which takes looser names for the adding actions and
 * gives nothing for an object it doesn't cover. The last tests write edits out, read them back
 * through the strict parser and check the names of the enums.
 */
#include "ai/map/edits/map_edit.h"
#include "ai/map/edits/map_edit_parse.h"
#include "app/log/errors.h"

#include <gtest/gtest.h>

#include <variant>

namespace corvane {

// GoogleTest finds this by argument-dependent lookup in the namespace of MapEdit, so it has to
// stand outside the unnamed namespace below. With it a failed comparison shows the edit as JSON.
void PrintTo(const MapEdit& edit, std::ostream* os) { *os << edit.toJson().dump(); }

namespace {

using Json = nlohmann::ordered_json;

// One strict case. The type held by expected chooses the check: a MapEdit must be equal to the
// result, a string must be the message of the exception. The name becomes part of the test's name,
// so it has to be unique and without spaces.
struct ParseCase {
  const char* name;
  const char* object;
  // The edit read, or the start of the error's message.
  std::variant<MapEdit, const char*> expected;
  // Read only when an edit is expected. False marks an object that parses without an error but
  // lacks something its action needs, such as a setTags whose tags came to nothing.
  bool complete = true;
};

class StrictParse : public testing::TestWithParam<ParseCase> {};

// Covers both outcomes with one body. Parsing and completeness are separate questions here: nodeId
// "[]" parses to an empty id, and only isComplete() then reports that the edit can't be used.
TEST_P(StrictParse, ReadsOrRefuses) {
  const ParseCase& c = GetParam();
  const Json object = Json::parse(c.object);
  if (const auto* message = std::get_if<const char*>(&c.expected)) {
    try {
      parseMapEdit(object);
      // Reached only when no exception came. FAIL records the failure and returns from the test,
      // and an exception of another type passes the handler below and fails the case too.
      FAIL() << "parsed";
    } catch (const FormatException& e) {
      // Compares the full message, so a new case has to give all of it, including the quoted JSON
      // value where the action is unknown.
      EXPECT_EQ(e.message(), QString::fromUtf8(*message));
    }
    return;
  }
  const MapEdit edit = parseMapEdit(object);
  EXPECT_EQ(edit, std::get<MapEdit>(c.expected));
  EXPECT_EQ(edit.isComplete(), c.complete);
}

const QString kId = QStringLiteral("n1");

// Action names match exactly, and a nodeId, text or url of the wrong type throws, while wrong
// relation ends, tags or roles are dropped. Ids lose blanks and brackets (" [n1] " gives "n1"),
// but text stays as it is, even "  ". Tags are split at commas, trimmed and made unique: "a, b
// ,a," gives a, b. A tag list keeps numbers as text and drops null and true, so [42, " x ", null,
// 1.5, true, "42"] gives 42, x, 1.5. Attributes do keep true, and a repeated key keeps its first
// place with its last value.
INSTANTIATE_TEST_SUITE_P(
    MapEdits, StrictParse,
    testing::Values(
        ParseCase{"CapitalFirstLetter", R"({"action": "AddChild", "parentId": "r", "text": "x"})",
                  "Unknown map edit action: \"AddChild\""},
        ParseCase{"SnakeCase", R"({"action": "add_child", "parentId": "r", "text": "x"})", "Unknown map edit action: \"add_child\""},
        ParseCase{"AbsentAction", R"({"nodeId": "n1"})", "Unknown map edit action: null"},
        ParseCase{"ObjectAction", R"({"action": {"name": [1, 2.5]}})", "Unknown map edit action: {\"name\":[1,2.5]}"},
        ParseCase{"NumberNodeId", R"({"action": "deleteNode", "nodeId": 7})", "The map edit's nodeId is not a text"},
        ParseCase{"NumberText", R"({"action": "renameNode", "nodeId": "n1", "text": 5})", "The map edit's text is not a text"},
        ParseCase{"ListUrl", R"({"action": "setLink", "nodeId": "n1", "url": ["u"]})", "The map edit's url is not a text"},
        ParseCase{"BracketedId", R"({"action": "renameNode", "nodeId": " [n1] ", "text": "x"})",
                  MapEdit{.action = MapEditAction::renameNode, .nodeId = kId, .text = QStringLiteral("x")}},
        ParseCase{"OnlyBrackets", R"({"action": "renameNode", "nodeId": "[]", "text": "x"})",
                  MapEdit{.action = MapEditAction::renameNode, .nodeId = QString(), .text = QStringLiteral("x")}, false},
        ParseCase{"NullParentAndText", R"({"action": "addChild", "parentId": null, "text": null})",
                  MapEdit{.action = MapEditAction::addChild}, false},
        ParseCase{"UntrimmedText", R"({"action": "appendNote", "nodeId": "n1", "text": "  "})",
                  MapEdit{.action = MapEditAction::appendNote, .nodeId = kId, .text = QStringLiteral("  ")}},
        ParseCase{"LooseRelationEnds", R"({"action": "addRelation", "sourceId": 3, "targetId": ["[t1]"], "label": " see "})",
                  MapEdit{.action = MapEditAction::addRelation, .label = QStringLiteral("see")}, false},
        ParseCase{"RelationIdsInBrackets", R"({"action": "addRelation", "sourceId": "[t1]", "targetId": "n2"})",
                  MapEdit{.action = MapEditAction::addRelation, .sourceId = QStringLiteral("t1"), .targetId = QStringLiteral("n2")}},
        ParseCase{"RepeatedTagsInOneText", R"({"action": "setTags", "nodeId": "n1", "tags": "a, b ,a,"})",
                  MapEdit{.action = MapEditAction::setTags, .nodeId = kId, .tags = QStringList{"a", "b"}}},
        ParseCase{"TagListOfMixedValues", R"({"action": "setTags", "nodeId": "n1", "tags": [42, " x ", null, 1.5, true, "42"]})",
                  MapEdit{.action = MapEditAction::setTags, .nodeId = kId, .tags = QStringList{"42", "x", "1.5"}}},
        ParseCase{"BracketedTagText", R"({"action": "setIcons", "nodeId": "n1", "icons": "[flag, star]"})",
                  MapEdit{.action = MapEditAction::setIcons, .nodeId = kId, .icons = QStringList{"[flag", "star]"}}},
        ParseCase{"TagsOfAnotherType", R"({"action": "setTags", "nodeId": "n1", "tags": {"a": 1}})",
                  MapEdit{.action = MapEditAction::setTags, .nodeId = kId}, false},
        ParseCase{"EmptyTagList", R"({"action": "setTags", "nodeId": "n1", "tags": [" ", ""]})",
                  MapEdit{.action = MapEditAction::setTags, .nodeId = kId, .tags = QStringList{}}, false},
        ParseCase{"AttributeList", R"({"action": "setAttributes", "nodeId": "n1", "attributes": [{"key": " ", "value": "x"}, {"key": " done ", "value": true}, {"key": "n", "value": 42}, {"key": "o", "value": {}}, "skip"]})",
                  MapEdit{.action = MapEditAction::setAttributes, .nodeId = kId,
                          .attributes = MapEditAttributes{{"done", "true"}, {"n", "42"}}}},
        ParseCase{"AttributeObjectKeepsOrderAndLastValue", R"({"action": "setAttributes", "nodeId": "n1", "attributes": {"z": "1", "a": 1.5, "z": "2"}})",
                  MapEdit{.action = MapEditAction::setAttributes, .nodeId = kId,
                          .attributes = MapEditAttributes{{"z", "2"}, {"a", "1.5"}}}},
        ParseCase{"EmptyAttributeObject", R"({"action": "setAttributes", "nodeId": "n1", "attributes": {}})",
                  MapEdit{.action = MapEditAction::setAttributes, .nodeId = kId, .attributes = MapEditAttributes{}}, false},
        ParseCase{"BlankRole", R"({"action": "setStyle", "nodeId": "n1", "role": "   "})",
                  MapEdit{.action = MapEditAction::setStyle, .nodeId = kId}, false},
        ParseCase{"RoleOfAnotherType", R"({"action": "setStyle", "nodeId": "n1", "role": 3, "key": " k "})",
                  MapEdit{.action = MapEditAction::setStyle, .nodeId = kId, .key = QStringLiteral("k")}, false}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// One lenient case. An empty expected means the parser returns no edit and doesn't throw; objects
// that make it throw are tested separately below.
struct LenientCase {
  const char* name;
  const char* object;
  std::optional<MapEdit> expected;
};

class LenientParse : public testing::TestWithParam<LenientCase> {};

// Compares the optional itself, so one line covers both a parsed edit and a refusal.
TEST_P(LenientParse, ReadsTheAddingActions) {
  EXPECT_EQ(parseMapEditLenient(Json::parse(GetParam().object)), GetParam().expected);
}

// A list marker before the action is skipped, so "1. add_child" reads as addChild and "- append"
// as appendNote. Fields are looked up under several names in turn, and null counts as absent: with
// target_id null, nodeId "n1" is used, while a target_id "n1" wins over nodeId "n2". A detail
// without a target takes its parent as the node. Unlike the strict parser, this one leaves " [r] "
// unchanged. A missing text, a missing action or an action that adds nothing gives no edit.
INSTANTIATE_TEST_SUITE_P(
    MapEdits, LenientParse,
    testing::Values(
        LenientCase{"ListMarkerBeforeSnakeCase", R"({"action": "1. add_child", "parent": "r", "content": "x", "tempId": "t1"})",
                    MapEdit{.action = MapEditAction::addChild, .parentId = QStringLiteral("r"), .text = QStringLiteral("x"), .tempId = QStringLiteral("t1")}},
        LenientCase{"ParentIdUntouched", R"({"action": "addChild", "parentId": " [r] ", "text": "x"})",
                    MapEdit{.action = MapEditAction::addChild, .parentId = QStringLiteral(" [r] "), .text = QStringLiteral("x")}},
        LenientCase{"AppendToTarget", R"({"action": "- append", "target_id": "n1", "nodeId": "n2", "content": "note"})",
                    MapEdit{.action = MapEditAction::appendNote, .nodeId = QStringLiteral("n1"), .text = QStringLiteral("note")}},
        LenientCase{"DetailFallsBackToParent", R"({"action": "add_detail", "parent": "p", "text": "d"})",
                    MapEdit{.action = MapEditAction::appendDetail, .nodeId = QStringLiteral("p"), .text = QStringLiteral("d")}},
        LenientCase{"NullFallsThrough", R"({"action": "add_note", "target_id": null, "nodeId": "n1", "content": null, "text": "t"})",
                    MapEdit{.action = MapEditAction::appendNote, .nodeId = QStringLiteral("n1"), .text = QStringLiteral("t")}},
        LenientCase{"MissingText", R"({"action": "add_child", "parent": "r"})", std::nullopt},
        LenientCase{"OtherAction", R"({"action": "deleteNode", "nodeId": "n1", "text": "x"})", std::nullopt},
        LenientCase{"NoAction", R"({"parent": "r", "content": "x"})", std::nullopt}),
    [](const testing::TestParamInfo<LenientCase>& info) { return std::string(info.param.name); });

// A value of the wrong type is an error, whereas a missing one just gives no edit, so callers have
// to handle both. The table's cases run under the suite name MapEdits/LenientParse, which keeps
// this plain test apart from them.
TEST(LenientParse, RefusesAValueThatIsNoText) {
  EXPECT_THROW(parseMapEditLenient(Json::parse(R"({"action": "add_child", "parent": 5, "content": "x"})")), FormatException);
  EXPECT_THROW(parseMapEditLenient(Json::parse(R"({"action": ["add_child"]})")), FormatException);
}

// Compares the dumped text, because the order of the keys is part of what is checked.
TEST(MapEditJson, WritesOnlyTheGivenFieldsInOrder) {
  const MapEdit child{.action = MapEditAction::addChild, .parentId = QStringLiteral("p"), .text = QStringLiteral("x"), .tempId = QStringLiteral("t1")};
  EXPECT_EQ(child.toJson().dump(), R"({"action":"addChild","parentId":"p","text":"x","tempId":"t1"})");
  // Set but empty is different from not set: the empty id and the empty list are written as "" and
  // [], while the untouched fields don't appear at all.
  const MapEdit empties{.action = MapEditAction::setTags, .nodeId = QString(), .tags = QStringList{}, .label = QStringLiteral("l")};
  EXPECT_EQ(empties.toJson().dump(), R"({"action":"setTags","nodeId":"","tags":[],"label":"l"})");
}

// Every action with every field its reading keeps, written and read back.
TEST(MapEditJson, ReadsBackEqual) {
  // Quotes need escaping in JSON and ü takes two bytes in UTF-8, so a slip in either direction
  // changes the text.
  const QString t = QStringLiteral("text \"quoted\" ü");
  // The values are already in the form the strict parser produces, with ids free of brackets and
  // tags trimmed and unique. Otherwise the edit read back would differ from the one written. The
  // null text of setNote is written as "" and still compares equal, since QString's == doesn't
  // tell null from empty.
  const std::vector<MapEdit> edits{
      {.action = MapEditAction::addChild, .parentId = QStringLiteral("p"), .text = t, .tempId = QStringLiteral("t1"), .key = QStringLiteral("k")},
      {.action = MapEditAction::renameNode, .nodeId = kId, .text = t},
      {.action = MapEditAction::deleteNode, .nodeId = kId},
      {.action = MapEditAction::appendDetail, .nodeId = kId, .text = t},
      {.action = MapEditAction::appendNote, .nodeId = kId, .text = t},
      {.action = MapEditAction::setLink, .nodeId = kId, .url = QStringLiteral("https://example.org/?a=1&b")},
      {.action = MapEditAction::setNote, .nodeId = kId, .text = QString()},
      {.action = MapEditAction::setDetail, .nodeId = kId, .text = t},
      {.action = MapEditAction::setStyle, .nodeId = kId, .role = QStringLiteral("risk")},
      {.action = MapEditAction::setTags, .nodeId = kId, .tags = QStringList{"a", "b"}},
      {.action = MapEditAction::setIcons, .nodeId = kId, .icons = QStringList{"flag"}},
      {.action = MapEditAction::setAttributes, .nodeId = kId, .attributes = MapEditAttributes{{"z", "1"}, {"a", "true"}}},
      {.action = MapEditAction::addRelation, .sourceId = QStringLiteral("t1"), .targetId = kId, .label = QStringLiteral("causes")},
  };
  for (const MapEdit& edit : edits) {
    // Names the action in a failure, which the loop would otherwise hide.
    SCOPED_TRACE(enumText(edit.action).toStdString());
    EXPECT_EQ(parseMapEdit(Json::parse(edit.toJson().dump())), edit);
  }
}

// The two directions don't mirror each other: enumText puts the type's name in front, while
// mapEditActionNamed takes the bare name and respects its case.
TEST(MapEditNames, TravelByName) {
  EXPECT_EQ(enumText(MapEditAction::setAttributes), QStringLiteral("MapEditAction.setAttributes"));
  EXPECT_EQ(mapEditActionNamed(QStringLiteral("addRelation")), MapEditAction::addRelation);
  EXPECT_EQ(mapEditActionNamed(QStringLiteral("addrelation")), std::nullopt);
  EXPECT_EQ(enumText(AiReflow::sheet), QStringLiteral("AiReflow.sheet"));
}

} // namespace
} // namespace corvane
