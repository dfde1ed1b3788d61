/*
 * Checks the text that writeFreeplaneSheet gives for one sheet, and the helpers that format its
 * numbers, ids and links. The table cases start from the same two-node map, change it in one
 * respect and search the text for strings that must or must not occur. They pin down a split: what
 * the attributes and elements of the format can express is written there, and what they would lose
 * goes as JSON into the DATA attribute of a corvane element. Separate tests cover the full text of
 * a sheet with a root alone, the order of sheets and the errors for a missing sheet or root.
 */
#include "app/log/errors.h"
#include "interchange/freeplane/freeplane_values.h"
#include "interchange/freeplane/freeplane_writer.h"
#include "rich_map.h"

#include <gtest/gtest.h>

#include <functional>

namespace corvane {
namespace {

using test::plainNode;

// The map times reappear as createdAt 0 and modifiedAt 1000 in the expected map data, so the
// argument of utcAt counts milliseconds from the epoch. The nodes get their own times,
// 1700000000000 and 1700000060123, from plainNode.
MapDocument oneSheetMap() {
  MapDocument document;
  document.id = "m1";
  document.title = "T";
  document.createdAt = test::utcAt(0);
  document.modifiedAt = test::utcAt(1000);
  // The values are sheet id, map id, title, root node id and display order.
  document.sheets = {{"s1", "m1", "S1", "root", 0}};
  document.nodes = {plainNode("root", "s1", std::nullopt, "Root"), plainNode("a", "s1", "root", "A")};
  return document;
}

// The reference points into document.nodes, so fetch it again after a case has appended or removed
// nodes. An unknown id throws, which fails the test instead of letting a case go on with an
// unchanged map.
MapNode& nodeOf(MapDocument& document, const QString& id) {
  for (MapNode& node : document.nodes) {
    if (node.id == id) return node;
  }
  throw std::logic_error("no such node");
}

TEST(FreeplaneWriterTest, ASheetOfOnlyItsRootHasTheMapDataAlone) {
  MapDocument document = oneSheetMap();
  document.nodes.removeLast();
  // Comparing the whole text fixes what the substring cases leave open: the order of attributes
  // and JSON keys, the indentation and the final line feed. The JSON sits inside an attribute,
  // hence &quot; for each of its quotes.
  EXPECT_EQ(writeFreeplaneSheet(document, "s1").toStdString(),
            "<map version=\"freeplane 1.12.1\">\n"
            "  <node TEXT=\"Root\" ID=\"ID_root\" CREATED=\"1700000000000\" MODIFIED=\"1700000060123\">\n"
            "    <corvane DATA=\"{&quot;map&quot;:{&quot;v&quot;:1,&quot;mapId&quot;:&quot;m1&quot;,&quot;sheetCount&quot;:1,"
            "&quot;sheetOrder&quot;:0,&quot;title&quot;:&quot;T&quot;,&quot;sheetTitle&quot;:&quot;S1&quot;,"
            "&quot;sourceFormat&quot;:&quot;native&quot;,&quot;createdAt&quot;:0,&quot;modifiedAt&quot;:1000,"
            "&quot;boundaries&quot;:[],&quot;namedStyles&quot;:[]}}\"/>\n"
            "  </node>\n"
            "</map>\n");
}

// The strings in present and absent are looked for anywhere in the text, not at a certain node, so
// a string must be specific enough to belong to one place. JSON keys have to be given in their
// escaped form. An empty list checks nothing.
struct WriterCase {
  const char* name;
  std::function<void(MapDocument&)> change;
  std::vector<const char*> present;
  std::vector<const char*> absent;
};

class FreeplaneWriterCaseTest : public ::testing::TestWithParam<WriterCase> {};

TEST_P(FreeplaneWriterCaseTest, WritesWhatTheTablesSay) {
  MapDocument document = oneSheetMap();
  GetParam().change(document);
  const std::string text = writeFreeplaneSheet(document, "s1").toStdString();
  for (const char* expected : GetParam().present) EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  for (const char* unexpected : GetParam().absent) EXPECT_EQ(text.find(unexpected), std::string::npos) << unexpected << "\n" << text;
}

// Several cases form pairs that mark the border of the JSON: " A" needs a text key and "A" does
// not, a parallelogram needs a shape key and a roundRect does not, an unclosed BR needs a copy of
// the note and a well-formed paragraph does not. One millisecond before 1970 must give -1, not 0.
// Where the root names its own child as parent, the walk down from the root must not enter the
// root again.
const WriterCase writerCases[] = {
    {"TimeJustBeforeTheEpochRoundsDown",
     [](MapDocument& d) { nodeOf(d, "a").createdAt = QDateTime::fromString("1969-12-31T23:59:59.999Z", Qt::ISODateWithMs); },
     {"CREATED=\"-1\""}, {}},
    {"NumbersInPlainDigits",
     [](MapDocument& d) {
       // These sizes lie where printing a double commonly switches to an exponent: 0.00001 must
       // keep its leading zeros and 1e21 becomes a 1 with 21 zeros. The absent strings rule out an
       // exponent in the whole text.
       auto& style = nodeOf(d, "a").style;
       style.borderWidth = 0.00001;
       style.maxWidth = 1e21;
       style.minWidth = 12.0;
       style.vgapQuantity = 0.5;
       style.horizontalMargin = 1e-7;
       style.verticalMargin = 2;
       style.iconSize = 1e22;
     },
     {"BORDER_WIDTH=\"0.00001 px\" BORDER_WIDTH_LIKE_EDGE=\"false\"", "MAX_WIDTH=\"1000000000000000000000 pt\"",
      "MIN_WIDTH=\"12 pt\"", "VGAP_QUANTITY=\"0.5 pt\"", "SHAPE_HORIZONTAL_MARGIN=\"0.0000001 pt\"",
      "SHAPE_VERTICAL_MARGIN=\"2 pt\"", "ICON_SIZE=\"10000000000000000000000 pt\""},
     {"e-", "e+"}},
    {"LeadingSpaceTravelsInTheAppData", [](MapDocument& d) { nodeOf(d, "a").text = " A"; },
     {"TEXT=\" A\"", "{&quot;text&quot;:&quot; A&quot;}"}, {}},
    {"TextWithoutOuterSpaceHasNoTextKey", [](MapDocument&) {}, {"TEXT=\"A\""}, {"&quot;text&quot;"}},
    {"TwoTagsAreOneValueWithALineFeedReference", [](MapDocument& d) { nodeOf(d, "a").tags = {"x", "y z"}; },
     {"TAGS=\"x&#xA;y z\""}, {}},
    {"IconWithoutARowIsInTheAppDataOnly", [](MapDocument& d) { nodeOf(d, "a").icons = {"idea", "rocket"}; },
     {"<icon BUILTIN=\"idea\"/>", "&quot;icons&quot;:[&quot;idea&quot;,&quot;rocket&quot;]"}, {"rocket\""}},
    {"ParallelogramKeepsItsShapeInTheAppData", [](MapDocument& d) { nodeOf(d, "a").style.shape = NodeShape::parallelogram; },
     {"STYLE=\"rectangle\"", "&quot;shape&quot;:&quot;parallelogram&quot;"}, {}},
    {"RoundRectIsABubbleWithoutAppData", [](MapDocument& d) { nodeOf(d, "a").style.shape = NodeShape::roundRect; },
     {"STYLE=\"bubble\""}, {"&quot;shape&quot;"}},
    {"LinkToANodeOfTheSheetBecomesAnAnchor", [](MapDocument& d) { nodeOf(d, "a").link = "node:root"; },
     {"LINK=\"#ID_root\""}, {"node:root"}},
    {"LinkToAnotherSheetStaysAsItIs", [](MapDocument& d) { nodeOf(d, "a").link = "node:elsewhere"; },
     {"LINK=\"node:elsewhere\""}, {}},
    {"UnclosedLineBreakIsClosedAndTheNoteKept", [](MapDocument& d) { nodeOf(d, "a").noteHtml = "one<BR >two"; },
     {"<richcontent TYPE=\"NOTE\"><html><body>one<br/>two</body></html></richcontent>",
      "&quot;note&quot;:&quot;one&lt;BR &gt;two&quot;"},
     {}},
    {"WellFormedParagraphNeedsNoCopy", [](MapDocument& d) { nodeOf(d, "a").noteHtml = "<p>Fine &amp; well</p>"; },
     {"<richcontent TYPE=\"NOTE\"><html><body><p>Fine &amp; well</p></body></html></richcontent>"}, {"&quot;note&quot;"}},
    {"BlankNoteHasNoRichContentButTheAppData", [](MapDocument& d) { nodeOf(d, "a").noteHtml = "   "; },
     {"&quot;note&quot;:&quot;   &quot;"}, {"richcontent"}},
    {"UnparseableNoteIsOneParagraphOfText", [](MapDocument& d) { nodeOf(d, "a").detailHtml = "<b>bold & <i>x</b>"; },
     {"<richcontent TYPE=\"DETAILS\"><html><body><p>bold &amp; x</p></body></html></richcontent>",
      "&quot;detail&quot;:&quot;&lt;b&gt;bold &amp; &lt;i&gt;x&lt;/b&gt;&quot;"},
     {}},
    {"CircleStartIsDefaultWithTheEndsInTheAppData",
     [](MapDocument& d) {
       // STARTARROW cannot say circle here, so it says DEFAULT and the arrows entry keeps the real
       // kinds. Both ends are recorded, also the one that lost nothing; i is 0 for the node's
       // first arrowlink.
       RelationStyle style;
       style.startArrow = ArrowType::circle;
       style.endArrow = ArrowType::defaultArrow;
       d.relations = {{"e1", "m1", "s1", "a", "root", std::nullopt, style}};
     },
     {"<arrowlink DESTINATION=\"ID_root\" SHAPE=\"CUBIC_CURVE\" TRANSPARENCY=\"255\" STARTARROW=\"DEFAULT\" ENDARROW=\"DEFAULT\"/>",
      "&quot;arrows&quot;:[{&quot;i&quot;:0,&quot;s&quot;:&quot;circle&quot;,&quot;e&quot;:&quot;defaultArrow&quot;}]"},
     {}},
    {"DisplayOptionsAtTheirDefaultsWriteNoHook", [](MapDocument&) {}, {}, {"MapStyle"}},
    {"TagsHiddenAloneWritesTheWholeHook", [](MapDocument& d) { d.displayOptions.showTagsUnderNodes = false; },
     {"    <hook NAME=\"MapStyle\">\n      <properties auto_compact_layout=\"false\" show_note_icons=\"true\" "
      "show_icons=\"BESIDE_NODES\" show_tags=\"HIDE\" fit_to_viewport=\"false\"/>\n    </hook>\n"},
     {"edgeColorConfiguration"}},
    {"RootOnTheBottomOrRightHasNoPosition", [](MapDocument&) {},
     {"<node TEXT=\"Root\" ID=\"ID_root\" CREATED=\"1700000000000\" MODIFIED=\"1700000060123\">",
      "<node TEXT=\"A\" ID=\"ID_a\" CREATED=\"1700000000000\" MODIFIED=\"1700000060123\" POSITION=\"bottom_or_right\"/>"},
     {}},
    {"RootOnTheTopOrLeftHasItsPosition", [](MapDocument& d) { nodeOf(d, "root").positionSide = PositionSide::topOrLeft; },
     {"MODIFIED=\"1700000060123\" POSITION=\"top_or_left\">"}, {}},
    {"BranchesThatDoNotReachTheRootAreLeftOut",
     [](MapDocument& d) {
       // Three ways to miss the root: orphan has no parent but is not the sheet's root node, lost
       // names a parent that does not exist, and below hangs from lost and drops out with it.
       d.nodes.append(plainNode("orphan", "s1", std::nullopt, "Orphan"));
       d.nodes.append(plainNode("lost", "s1", "nowhere", "Lost"));
       d.nodes.append(plainNode("below", "s1", "lost", "Below"));
       // An arrowlink is written inside its source node. The one from a therefore appears although
       // its target is left out, while the one from lost disappears together with lost.
       d.relations = {{"e1", "m1", "s1", "a", "lost", std::nullopt, RelationStyle{}},
                      {"e2", "m1", "s1", "lost", "a", std::nullopt, RelationStyle{}}};
     },
     {"<arrowlink DESTINATION=\"ID_lost\""}, {"Orphan", "TEXT=\"Lost\"", "Below", "DESTINATION=\"ID_a\""}},
    {"ARootBelowItsOwnBranchIsWrittenOnce", [](MapDocument& d) { nodeOf(d, "root").parentId = "a"; },
     {"<node TEXT=\"A\""}, {"<node TEXT=\"Root\" ID=\"ID_root\" CREATED=\"1700000000000\" MODIFIED=\"1700000060123\" POSITION"}},
    {"HyphenatedIdsKeepTheirLettersAndDigits",
     [](MapDocument& d) {
       // The node is fetched once, because after the new id is set a second search for "a" would
       // throw. In 5f0c-9e:x the hyphen and the colon each become an underscore, and the ids in
       // summaryOf get the same ID_ form.
       MapNode& node = nodeOf(d, "a");
       node.id = "5f0c-9e:x";
       node.summaryOf = {"root"};
     },
     {"ID=\"ID_5f0c_9e_x\"", "&quot;summaryOf&quot;:[&quot;ID_root&quot;]"}, {}},
};

// GoogleTest builds the test name from this string, so case names must be unique and hold just
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, FreeplaneWriterCaseTest, ::testing::ValuesIn(writerCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FreeplaneWriterTest, SheetOrderFollowsDisplayOrderAndKeepsTiesInDocumentOrder) {
  MapDocument document = oneSheetMap();
  // Sorted by display order 5, 1, 3 the sheets run s2, s3, s1. The written sheetOrder is the place
  // in that row, so s3 gets 1 and s1 gets 2, not their display orders.
  document.sheets = {{"s1", "m1", "A", "root", 5}, {"s2", "m1", "B", "r2", 1}, {"s3", "m1", "C", "r3", 3}};
  document.nodes.append(plainNode("r2", "s2", std::nullopt, "R2"));
  document.nodes.append(plainNode("r3", "s3", std::nullopt, "R3"));
  EXPECT_TRUE(writeFreeplaneSheet(document, "s3").contains("&quot;sheetCount&quot;:3,&quot;sheetOrder&quot;:1,"));
  EXPECT_TRUE(writeFreeplaneSheet(document, "s1").contains("&quot;sheetOrder&quot;:2,"));

  // With equal display orders the sort has to be stable: s1, s2, s3 keep the places 0, 1, 2 they
  // have in the document.
  document.sheets[0].displayOrder = 2;
  document.sheets[1].displayOrder = 2;
  document.sheets[2].displayOrder = 2;
  EXPECT_TRUE(writeFreeplaneSheet(document, "s1").contains("&quot;sheetOrder&quot;:0,"));
  EXPECT_TRUE(writeFreeplaneSheet(document, "s2").contains("&quot;sheetOrder&quot;:1,"));
  EXPECT_TRUE(writeFreeplaneSheet(document, "s3").contains("&quot;sheetOrder&quot;:2,"));
}

TEST(FreeplaneWriterTest, RefusesWhatHasNoSheetOrRoot) {
  const auto message = [](const MapDocument& document, const QString& sheetId) {
    try {
      writeFreeplaneSheet(document, sheetId);
    } catch (const ArgumentError& error) {
      return error.message();
    }
    // Reached when nothing was thrown, so a map that is wrongly accepted shows up as a text
    // mismatch.
    return QStringLiteral("(written)");
  };
  MapDocument none = oneSheetMap();
  none.sheets.clear();
  EXPECT_EQ(message(none, "s1"), "the map has no sheet");
  EXPECT_EQ(message(oneSheetMap(), "s9"), "the map has no sheet \"s9\"");
  MapDocument rootless = oneSheetMap();
  // The nodes are still there; it is the sheet's reference that matches none of them.
  rootless.sheets[0].rootNodeId = "gone";
  EXPECT_EQ(message(rootless, "s1"), "sheet \"s1\" has no root node");
}

TEST(FreeplaneValuesTest, NumbersIdsAndLinks) {
  // Negative zero loses its sign, and one third stops at 16 digits, the shortest text that reads
  // back as the same double.
  const std::pair<double, const char*> numbers[] = {
      {12.0, "12"}, {12.5, "12.5"}, {-3.25, "-3.25"}, {0.1, "0.1"}, {0.00001, "0.00001"}, {1e21, "1000000000000000000000"},
      {-0.0, "0"}, {1.0 / 3.0, "0.3333333333333333"}, {123456789.125, "123456789.125"}};
  for (const auto& [value, text] : numbers) EXPECT_EQ(formatFreeplaneNumber(value), QString::fromLatin1(text)) << text;

  // Underscores replace whatever is not an ASCII letter or digit, one for each UTF-16 unit: é, the
  // dot and the two halves of the emoji give four after the prefix ID_.
  EXPECT_EQ(freeplaneNodeId("ab-12_Z"), "ID_ab_12_Z");
  EXPECT_EQ(freeplaneNodeId(QStringLiteral("é.😀")), "ID_____");  // the emoji is two UTF-16 units
  // The set decides which targets may become anchors: n1 is in it, n2 is not and keeps its node:
  // form.
  const QSet<QString> ids{"n1"};
  EXPECT_EQ(freeplaneLink("node:n1", ids), "#ID_n1");
  EXPECT_EQ(freeplaneLink("node:n2", ids), "node:n2");
  EXPECT_EQ(freeplaneLink("mailto:a@b.c", ids), "mailto:a@b.c");
}

} // namespace
} // namespace corvane
