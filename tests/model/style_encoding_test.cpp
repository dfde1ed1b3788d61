/*
 * Checks how node styles, connector styles and node decorations are written to JSON and read back.
 * The tests compare dumped text exactly, so the order of members counts as well as their values.
 * Reading has two outcomes for bad input: text that names no known value falls back to a default,
 * while a member of the wrong JSON type raises FormatException. The tests share no state and can
 * run in any order.
 */
#include "app/log/errors.h"
#include "model/connector_styles.h"
#include "model/node_decorations.h"
#include "model/node_style.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

Json parse(const char* text) { return Json::parse(text); }

// Members with no value, such as color and fontSize, are left out rather than written as null.
// Reading an empty object has to give the same defaults back.
TEST(NodeStyleJson, DefaultStyleWritesExactlyTheAlwaysMembers) {
  EXPECT_EQ(NodeStyle{}.toJson().dump(),
            R"({"shape":"fork","borderDash":"solid","borderWidthLikeEdge":false,"borderColorLikeEdge":false,)"
            R"("borderDashLikeEdge":false,"bold":false,"italic":false,"strikethrough":false,"underline":false,)"
            R"("textAlign":"left","uniformShape":false})");
  EXPECT_EQ(NodeStyle::fromJson(Json::object()), NodeStyle{});
}

// Each member gets a value other than its default, so one lost in writing or reading shows up as a
// difference. A new field needs a value here and its key in the list below.
TEST(NodeStyleJson, FullStyleRoundTripsInFieldOrder) {
  NodeStyle style;
  style.shape = NodeShape::hexagon;
  style.color = "#112233";
  style.backgroundColor = "#FF445566";
  style.borderColor = "#000000";
  style.borderDash = DashPattern::closeDots;
  style.borderWidth = 2.5;
  style.borderWidthLikeEdge = style.borderColorLikeEdge = style.borderDashLikeEdge = true;
  style.fontFamily = "DejaVu Sans";
  style.fontSize = 14;
  style.bold = style.italic = style.strikethrough = style.underline = style.uniformShape = true;
  style.textAlign = TextAlign::right;
  style.maxWidth = 300;
  style.minWidth = 50;
  style.vgapQuantity = 4;
  style.horizontalMargin = 10;
  style.verticalMargin = 5;
  style.iconSize = 16;
  const Json json = style.toJson();
  std::vector<std::string> keys;
  for (const auto& item : json.items()) keys.push_back(item.key());
  // The optional members sit between the constant ones, which the default style cannot show:
  // uniformShape, for instance, comes after minWidth. The parentheses keep the commas in the
  // braces from splitting the macro's arguments.
  EXPECT_EQ(keys, (std::vector<std::string>{"shape", "color", "backgroundColor", "borderColor", "borderDash",
                                            "borderWidth", "borderWidthLikeEdge", "borderColorLikeEdge",
                                            "borderDashLikeEdge", "fontFamily", "fontSize", "bold", "italic",
                                            "strikethrough", "underline", "textAlign", "maxWidth", "minWidth",
                                            "uniformShape", "vgapQuantity", "horizontalMargin", "verticalMargin",
                                            "iconSize"}));
  EXPECT_EQ(NodeStyle::fromJson(json), style);
}

TEST(NodeStyleJson, UnknownNamesFallBackAndIntegersReadAsReals) {
  const NodeStyle style = NodeStyle::fromJson(parse(R"({"shape":"circle","borderDash":"wavy","textAlign":"justify","fontSize":14})"));
  EXPECT_EQ(style.shape, NodeShape::fork);
  EXPECT_EQ(style.borderDash, DashPattern::solid);
  EXPECT_EQ(style.textAlign, TextAlign::left);
  ASSERT_TRUE(style.fontSize);
  EXPECT_EQ(*style.fontSize, 14.0);
  // The integer 14 is held as a real, so it is written back as a floating-point number.
  EXPECT_TRUE(NodeStyle::fromJson(parse(R"({"fontSize":14})")).toJson()["fontSize"].is_number_float());
}

TEST(NodeStyleJson, WrongMemberTypesRaiseDecodingErrors) {
  // Each text is valid JSON with one wrong type, so the exception comes from fromJson and not from
  // parsing. A shape of 3 throws, where the unknown name "circle" gives fork.
  for (const char* text : {R"({"bold":"true"})", R"({"color":5})", R"({"fontSize":"12"})", R"({"shape":3})", R"([])"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(NodeStyle::fromJson(parse(text)), FormatException);
  }
}

TEST(NodeStyleJson, CopyReplacesGivenFieldsAndNeverClears) {
  NodeStyle style;
  style.color = "#111111";
  style.vgapQuantity = 3;
  // A member left unset here means "keep", which is why color and vgapQuantity come through the
  // copy.
  NodeStyleChanges changes;
  changes.bold = true;
  changes.shape = NodeShape::oval;
  const NodeStyle copy = style.copyWith(changes);
  EXPECT_TRUE(copy.bold);
  EXPECT_EQ(copy.shape, NodeShape::oval);
  EXPECT_EQ(copy.color, style.color);
  EXPECT_EQ(copy.vgapQuantity, 3);
}

TEST(ConnectorStyleJson, DefaultsAndArrowFallbacks) {
  const EdgeStyle edge = EdgeStyle::fromJson(parse(R"({"color":"#123456"})"));
  EXPECT_EQ(edge.style, EdgeStyleType::bezier);
  EXPECT_EQ(edge.dash, DashPattern::solid);
  EXPECT_EQ(edge.toJson().dump(), R"({"style":"bezier","color":"#123456","dash":"solid"})");

  // The fallback belongs to the member, not to the enum: the same unknown name gives none at the
  // start and defaultArrow at the end.
  const RelationStyle relation = RelationStyle::fromJson(parse(R"({"startArrow":"bogus","endArrow":"bogus"})"));
  EXPECT_EQ(relation.transparency, 255);
  EXPECT_EQ(relation.startArrow, ArrowType::none);
  EXPECT_EQ(relation.endArrow, ArrowType::defaultArrow);
  EXPECT_EQ(RelationStyle::fromJson(Json::object()), RelationStyle{});
  EXPECT_EQ(RelationStyle{}.toJson().dump(),
            R"({"shape":"cubicCurve","transparency":255,"dash":"solid","startArrow":"none","endArrow":"defaultArrow"})");
  // A fraction is refused for an integer member, although an integer is accepted for a real one.
  EXPECT_THROW(RelationStyle::fromJson(parse(R"({"transparency":0.5})")), FormatException);
}

TEST(DecorationJson, TaskAndCloud) {
  EXPECT_EQ(NodeTask{}.toJson().dump(), "{}");
  // Text that is no date leaves dueDate unset and the other members intact; a number in its place
  // throws.
  const NodeTask task = NodeTask::fromJson(parse(R"({"priority":2,"progress":50,"dueDate":"not a date"})"));
  EXPECT_EQ(task.priority, 2);
  EXPECT_EQ(task.progress, 50);
  EXPECT_FALSE(task.dueDate);
  EXPECT_THROW(NodeTask::fromJson(parse(R"({"priority":1.5})")), FormatException);
  EXPECT_THROW(NodeTask::fromJson(parse(R"({"dueDate":7})")), FormatException);

  NodeTask dated;
  // The 250 milliseconds and UTC must both survive, giving "14:03:07.250Z", or the comparison
  // after reading back fails.
  dated.dueDate = QDateTime(QDate(2024, 5, 1), QTime(14, 3, 7, 250), Qt::UTC);
  EXPECT_EQ(dated.toJson().dump(), R"({"dueDate":"2024-05-01T14:03:07.250Z"})");
  EXPECT_EQ(NodeTask::fromJson(dated.toJson()), dated);

  const NodeCloud cloud = NodeCloud::fromJson(parse(R"({"shape":"cumulus"})"));
  EXPECT_EQ(cloud.shape, CloudShape::arc);
  EXPECT_EQ((NodeCloud{"#ABCDEF", CloudShape::star}.toJson().dump()), R"({"color":"#ABCDEF","shape":"star"})");
}

TEST(MapEnums, TextFormAndFallback) {
  // The text form carries the type's name, but enumFromName takes the bare name, so one does not
  // undo the other.
  EXPECT_EQ(enumText(NodeShape::roundRect), "NodeShape.roundRect");
  EXPECT_EQ(enumFromName(QStringLiteral("closeDots"), DashPattern::solid), DashPattern::closeDots);
  // Matching is by exact case, and the second argument supplies both the enum type and the result
  // when nothing matches.
  EXPECT_EQ(enumFromName(QStringLiteral("Dashed"), DashPattern::solid), DashPattern::solid);
  EXPECT_EQ(enumFromName(QString(), NodeType::normal), NodeType::normal);
}

} // namespace
} // namespace corvane
