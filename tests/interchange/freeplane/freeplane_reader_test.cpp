/*
 * Feeds small .mm texts to readFreeplaneDocument and checks the document that comes out, along
 * with the import rules for titles and named styles. The XML elements give the basic values, and
 * the JSON in corvane elements is laid over them. Map data in the root also changes how the file
 * is treated: sides are not balanced, the nesting limit does not apply, and a valid identity marks
 * the file as a sheet of a backup. Ids in the file are translated to document ids, so tests find
 * nodes by text and compare links and relations with the ids of the nodes found.
 */
#include "app/log/errors.h"
#include "interchange/freeplane/freeplane_reader.h"
#include "interchange/freeplane/import_rules.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace corvane {
namespace {

// Encodes as UTF-8, so tests of other encodings or broken bytes call the reader directly. The name
// matters too: a root without text takes its title from it.
ImportedDocument readMm(const QString& text) { return readFreeplaneDocument(text.toUtf8(), QStringLiteral("file.mm")); }

// Gives the first match and a reference into the document, which must therefore outlive it. A text
// that was read differently from what the test expects ends in the exception, which names it.
const MapNode& nodeWithText(const MapDocument& document, const QString& text) {
  for (const MapNode& node : document.nodes) {
    if (node.text == text) return node;
  }
  throw std::logic_error(("no node " + text).toStdString());
}

// Returns "(read)" if the file is accepted, so a missing refusal fails the comparison that
// follows. Exceptions other than FormatException pass through and fail the test.
QString failureOf(const QByteArray& bytes) {
  try {
    readFreeplaneDocument(bytes, QStringLiteral("file.mm"));
  } catch (const FormatException& error) {
    return error.message();
  }
  return QStringLiteral("(read)");
}

// Builds nodes nested one in another, with the root counted as a level: chain(2) is n0 holding n1.
// rootData goes directly behind the opening tag of n0, so the reader meets it before the deeper
// nodes.
QString chain(int levels, const QString& rootData = {}) {
  QString text = QStringLiteral("<map>");
  for (int i = 0; i < levels; ++i) {
    text += QStringLiteral("<node TEXT=\"n%1\">").arg(i);
    if (i == 0) text += rootData;
  }
  for (int i = 0; i < levels; ++i) text += QStringLiteral("</node>");
  return text + QStringLiteral("</map>");
}

TEST(FreeplaneReaderTest, FreeMindFileBecomesItsDocument) {
  const auto read = readMm(QStringLiteral(
      "<!-- To view this file, download free mind mapping software from the web -->\n"
      "<map version=\"0.9.0\">\n"
      "<node CREATED=\"1262304000000\" ID=\"Freemind_Link_1\" MODIFIED=\"1262304000001\" TEXT=\"Plans\">\n"
      "  <node ID=\"Freemind_Link_2\" POSITION=\"right\" TEXT=\"Work\" FOLDED=\"true\" LINK=\"#Freemind_Link_3\">\n"
      "    <edge STYLE=\"bezier\" WIDTH=\"thin\" COLOR=\"#808080\"/>\n"
      "    <font NAME=\"SansSerif\" SIZE=\"12\" BOLD=\"true\"/>\n"
      "    <icon BUILTIN=\"yes\"/><icon BUILTIN=\"full-3\"/><icon BUILTIN=\"unknown_icon\"/>\n"
      "    <arrowlink DESTINATION=\"Freemind_Link_3\" ENDARROW=\"Default\" STARTARROW=\"None\" ID=\"Arrow_ID_1\"/>\n"
      "  </node>\n"
      "  <node ID=\"Freemind_Link_3\" POSITION=\"left\" STYLE=\"bubble\" LINK=\"https://example.org/a\">\n"
      "    <richcontent TYPE=\"NODE\"><html><head><title>x</title></head><body><p>Home   and\n garden</p></body></html></richcontent>\n"
      "    <richcontent TYPE=\"NOTE\"><html><body><p>Remember <b>seeds</b></p></body></html></richcontent>\n"
      "  </node>\n"
      "  <node TEXT=\"&lt;html&gt;&lt;body&gt;&lt;p&gt;Old &lt;i&gt;style&lt;/i&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;\" POSITION=\"left\"/>\n"
      "</node>\n"
      "</map>\n"));
  const MapDocument& document = read.document;
  EXPECT_FALSE(read.backup);
  EXPECT_FALSE(read.hasMapData);
  // The title is the root's text, not "file" from the file name.
  EXPECT_EQ(document.title, "Plans");
  EXPECT_EQ(document.sourceFormat, SourceFormat::freeplane);
  ASSERT_EQ(document.sheets.size(), 1);
  ASSERT_EQ(document.nodes.size(), 4);
  const MapNode& root = document.nodes[0];
  EXPECT_EQ(document.sheets[0].rootNodeId, root.id);
  EXPECT_EQ(root.createdAt.toMSecsSinceEpoch(), 1262304000000);
  EXPECT_EQ(root.modifiedAt.toMSecsSinceEpoch(), 1262304000001);

  // Three sources of text: a plain TEXT attribute, a NODE richcontent whose runs of spaces and
  // line feeds shrink to single spaces and whose head title is left out, and a TEXT attribute that
  // itself holds an html document.
  const MapNode& work = nodeWithText(document, "Work");
  const MapNode& home = nodeWithText(document, "Home and garden");
  const MapNode& old = nodeWithText(document, "Old style");
  EXPECT_TRUE(work.collapsed);
  // The link stands in the file before the node it points to, so it can be resolved only once the
  // later nodes are known.
  EXPECT_EQ(work.link, "node:" + home.id);
  EXPECT_EQ(work.positionSide, PositionSide::bottomOrRight);
  EXPECT_EQ(home.positionSide, PositionSide::topOrLeft);
  EXPECT_EQ(old.positionSide, PositionSide::topOrLeft);
  ASSERT_TRUE(work.edgeStyle);
  EXPECT_EQ(work.edgeStyle->style, EdgeStyleType::bezier);
  // "thin" is a word and not a number, which leaves the width unset without losing the style and
  // colour of the same edge.
  EXPECT_EQ(work.edgeStyle->width, std::nullopt);
  EXPECT_EQ(work.edgeStyle->color, "#808080");
  EXPECT_EQ(work.style.fontFamily, "SansSerif");
  EXPECT_EQ(work.style.fontSize, 12);
  EXPECT_TRUE(work.style.bold);
  // Icon names are translated, yes to checkmark and full-3 to priority_3; a name with no
  // translation is dropped.
  EXPECT_EQ(work.icons, QStringList({"checkmark", "priority_3"}));
  EXPECT_EQ(home.style.shape, NodeShape::roundRect);
  EXPECT_EQ(home.link, "https://example.org/a");
  EXPECT_EQ(home.noteHtml, "<p>Remember <b>seeds</b></p>");
  ASSERT_EQ(document.relations.size(), 1);
  const MapRelation& relation = document.relations[0];
  EXPECT_EQ(relation.sourceId, work.id);
  EXPECT_EQ(relation.targetId, home.id);
  EXPECT_EQ(relation.style.endArrow, ArrowType::defaultArrow);
  EXPECT_EQ(relation.style.startArrow, ArrowType::none);
  // The element has no TRANSPARENCY, and 200 is what the reader assumes then.
  EXPECT_EQ(relation.style.transparency, 200);
}

TEST(FreeplaneReaderTest, FreeplaneFileReadsStylesTagsAttributesAndKeepsTheStyleTreeApart) {
  const auto read = readMm(QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<map version=\"freeplane 1.3.0\"><unknown a=\"1\"><node TEXT=\"stray\"/></unknown>\n"
      "<node TEXT=\"Root\" ID=\"ID_1\" LOCALIZED_STYLE_REF=\"AutomaticLayout.level.root\">\n"
      "<hook NAME=\"MapStyle\" zoom=\"1.5\">\n"
      "  <properties edgeColorConfiguration=\"#808080ff,#ff0000ff,,#0000ffff\" show_icons=\"HIDE\" fit_to_viewport=\"true\" show_note_icons=\"false\"/>\n"
      "  <map_styles><stylenode LOCALIZED_TEXT=\"styles.root_node\">\n"
      "    <stylenode LOCALIZED_TEXT=\"styles.predefined\" POSITION=\"right\">\n"
      "      <stylenode LOCALIZED_TEXT=\"default\" ID=\"ID_S1\" STYLE=\"oval\" COLOR=\"#000000\"><font NAME=\"Serif\" SIZE=\"10\" BOLD=\"true\"/>\n"
      "        <icon BUILTIN=\"idea\"/><richcontent TYPE=\"NOTE\"><html><body>style note</body></html></richcontent>\n"
      "        <arrowlink DESTINATION=\"ID_2\"/></stylenode>\n"
      "      <stylenode TEXT=\"user style without a localized name\"/>\n"
      "    </stylenode></stylenode></map_styles>\n"
      "</hook>\n"
      "<hook NAME=\"AutomaticEdgeColor\" COUNTER=\"3\"/>\n"
      "<node TEXT=\"Tagged\" ID=\"ID_2\" TAGS=\"a&#xa;b&#xa; a &#xa;&#xa;\" BORDER_WIDTH=\"2 px\" MAX_WIDTH=\"5 cm\" MIN_WIDTH=\"wide\""
      " BORDER_DASH=\"CLOSE_DOTS\" TEXT_ALIGN=\"CENTER\" LINK=\"javascript:alert(1)\">\n"
      "  <tags><tag>b</tag><tag> c </tag></tags>\n"
      "  <attribute NAME=\"cost\" VALUE=\"12\" OBJECT=\"org.freeplane.features.format.FormattedNumber|12\"/><attribute VALUE=\"no key\"/>\n"
      "  <cloud COLOR=\"#f0f0f0\" SHAPE=\"STAR\"/>\n"
      "  <edge STYLE=\"sharp_linear\" WIDTH=\"3\" DASH=\"DOTS_AND_DASHES\"/>\n"
      "  <richcontent TYPE=\"DETAILS\" HIDDEN=\"true\"><html><head/><body><p>more</p></body></html></richcontent>\n"
      "  <richcontent TYPE=\"NOTE\"><text>a &lt; b\nnext</text></richcontent>\n"
      "  <hook NAME=\"FreeNode\"/><hook NAME=\"SummaryNode\"/><hook NAME=\"ExternalObject\" URI=\"file:/tmp/pic.png\"/>\n"
      "  <arrowlink DESTINATION=\"ID_3\" SHAPE=\"LINE\" DASH=\"3  3\" TRANSPARENCY=\"80\" WIDTH=\"2\" MIDDLE_LABEL=\"why\" STARTARROW=\"CIRCLE\"/>\n"
      "  <arrowlink DESTINATION=\"ID_404\"/><linktarget SOURCE=\"ID_3\"/>\n"
      "</node>\n"
      "<node ID=\"ID_3\" STYLE=\"fork\" LINK=\"#ID_404\"><richcontent TYPE=\"NODE\"><text>x &lt;b&gt;y&lt;/b&gt;</text></richcontent><cloud/>"
      "<linktarget SOURCE=\"ID_2\" DESTINATION=\"ID_3\"/></node>\n"
      "</node></map>\n"));
  const MapDocument& document = read.document;
  // Root, Tagged and "x y". The node inside the unknown element and the stylenodes below
  // map_styles must not be counted as nodes of the map.
  ASSERT_EQ(document.nodes.size(), 3);
  // The configuration has four fields between its commas; the empty third one is skipped.
  EXPECT_EQ(document.displayOptions.edgeColorConfiguration, QStringList({"#808080ff", "#ff0000ff", "#0000ffff"}));
  EXPECT_FALSE(document.displayOptions.showIconsBesideNodes);
  EXPECT_FALSE(document.displayOptions.showNoteIcons);
  EXPECT_TRUE(document.displayOptions.fitToViewport);
  // show_tags is absent from the properties, so the default stays.
  EXPECT_TRUE(document.displayOptions.showTagsUnderNodes);

  QStringList styleNames;
  for (const NamedStyle& style : document.namedStyles) styleNames.append(style.name);
  // Nested stylenodes come out as a flat list, parents before children. The one that has just a
  // TEXT and no LOCALIZED_TEXT is left out.
  EXPECT_EQ(styleNames, QStringList({"styles.root_node", "styles.predefined", "default"}));
  // Comparing the complete style shows that attributes and the font child both contribute to it.
  NodeStyle expectedDefault;
  expectedDefault.shape = NodeShape::oval;
  expectedDefault.color = "#000000";
  expectedDefault.fontFamily = "Serif";
  expectedDefault.fontSize = 10;
  expectedDefault.bold = true;
  EXPECT_EQ(document.namedStyles[2].style, expectedDefault);
  EXPECT_EQ(nodeWithText(document, "Root").localisedStyleRef, "AutomaticLayout.level.root");

  const MapNode& tagged = nodeWithText(document, "Tagged");
  // This text was escaped markup in a text element, x &lt;b&gt;y&lt;/b&gt;, and is reduced to its
  // plain words.
  const MapNode& floating = nodeWithText(document, "x y");
  // The TAGS attribute and the tag elements are joined. Entries are trimmed, empty ones dropped
  // and repeats ignored, so a, b, " a ", two empty ones, b and " c " leave a, b, c in the order of
  // first sight.
  EXPECT_EQ(tagged.tags, QStringList({"a", "b", "c"}));
  EXPECT_EQ(tagged.style.borderWidth, 2);
  // Lengths are converted to points: 5 cm / 2.54 * 72 = 141.73. A length without a number, such as
  // "wide", stays unset.
  EXPECT_NEAR(*tagged.style.maxWidth, 141.73, 0.01);
  EXPECT_EQ(tagged.style.minWidth, std::nullopt);
  EXPECT_EQ(tagged.style.borderDash, DashPattern::closeDots);
  EXPECT_EQ(tagged.style.textAlign, TextAlign::center);
  // A javascript: target is not taken over as a link.
  EXPECT_EQ(tagged.link, std::nullopt);
  // An attribute without NAME is kept under an empty name, and OBJECT has no influence on the
  // value.
  EXPECT_EQ(tagged.attributes, NodeAttributeList({{"cost", "12"}, {"", "no key"}}));
  EXPECT_EQ(tagged.cloud, (NodeCloud{"#f0f0f0", CloudShape::star}));
  EXPECT_EQ(tagged.edgeStyle, (EdgeStyle{EdgeStyleType::sharp, std::nullopt, 3, DashPattern::dashed}));
  EXPECT_EQ(tagged.detailHtml, "<html><head/><body><p>more</p></body></html>");
  // The text element holds plain text while noteHtml is markup, so the less-than sign is escaped
  // again and the line feed becomes a br.
  EXPECT_EQ(tagged.noteHtml, "a &lt; b<br>next");
  EXPECT_EQ(tagged.imageRef, "file:/tmp/pic.png");
  EXPECT_EQ(tagged.nodeType, NodeType::normal);
  EXPECT_EQ(floating.nodeType, NodeType::floating);
  // The link names ID_404, which no node has, so it is dropped instead of being left dangling.
  EXPECT_EQ(floating.link, std::nullopt);

  // The style node's arrowlink and the one to no node add nothing; linktarget adds nothing.
  ASSERT_EQ(document.relations.size(), 1);
  // The one relation left is the arrowlink to ID_3. Its ENDARROW is missing and reads as none, and
  // the DASH value "3  3" is matched to a named pattern.
  const RelationStyle& style = document.relations[0].style;
  EXPECT_EQ(document.relations[0].targetId, floating.id);
  EXPECT_EQ(document.relations[0].label, "why");
  EXPECT_EQ(style.shape, ArrowLinkShape::straight);
  EXPECT_EQ(style.dash, DashPattern::closeDots);
  EXPECT_EQ(style.transparency, 80);
  EXPECT_EQ(style.width, 2);
  EXPECT_EQ(style.startArrow, ArrowType::circle);
  EXPECT_EQ(style.endArrow, ArrowType::none);
}

TEST(FreeplaneReaderTest, ValueTablesReadAsTheFormatMeansThem) {
  struct Case {
    const char* attributes;
    NodeShape shape;
    PositionSide side;
  };
  // STYLE is compared without regard to case, as WIDE_HEXAGON, narrow_hexagon and Oval show. For
  // POSITION both the older left and right and the newer top_or_left and bottom_or_right are
  // understood, and without it the side is bottomOrRight.
  const Case cases[] = {
      {"STYLE=\"bubble\"", NodeShape::roundRect, PositionSide::bottomOrRight},
      {"STYLE=\"rectangle\"", NodeShape::fork, PositionSide::bottomOrRight},
      {"STYLE=\"WIDE_HEXAGON\" POSITION=\"top_or_left\"", NodeShape::hexagon, PositionSide::topOrLeft},
      {"STYLE=\"narrow_hexagon\" POSITION=\"bottom_or_right\"", NodeShape::diamond, PositionSide::bottomOrRight},
      {"STYLE=\"Oval\" POSITION=\"left\"", NodeShape::oval, PositionSide::topOrLeft},
  };
  for (const Case& c : cases) {
    // A second child on the other side keeps the sides from being balanced.
    const auto read = readMm(QStringLiteral("<map><node TEXT=\"r\"><node TEXT=\"c\" %1/><node TEXT=\"d\" POSITION=\"%2\"/></node></map>")
                                 .arg(QLatin1String(c.attributes), c.side == PositionSide::topOrLeft ? "right" : "left"));
    const MapNode& node = nodeWithText(read.document, "c");
    EXPECT_EQ(node.style.shape, c.shape) << c.attributes;
    EXPECT_EQ(node.positionSide, c.side) << c.attributes;
  }
}

TEST(FreeplaneReaderTest, RootChildrenOnOneSideAreBalancedOnlyWithoutMapData) {
  // No child has a POSITION, so before balancing all three lie on the same side.
  const QString children = QStringLiteral("<node TEXT=\"a\"/><node TEXT=\"b\"/><node TEXT=\"c\"/>");
  const auto plain = readMm(QStringLiteral("<map><node TEXT=\"r\">") + children + QStringLiteral("</node></map>"));
  QList<PositionSide> sides;
  for (const MapNode& node : plain.document.nodes.mid(1)) sides.append(node.positionSide);
  // Of three children the first two stay and the last one moves over.
  EXPECT_EQ(sides, QList<PositionSide>({PositionSide::bottomOrRight, PositionSide::bottomOrRight, PositionSide::topOrLeft}));

  // An empty map object is enough to count as map data and to switch balancing off. It is not
  // enough for a backup identity, which needs its three values.
  const auto backup = readMm(QStringLiteral("<map><node TEXT=\"r\"><corvane DATA='{\"map\":{}}'/>") + children + QStringLiteral("</node></map>"));
  for (const MapNode& node : backup.document.nodes.mid(1)) EXPECT_EQ(node.positionSide, PositionSide::bottomOrRight);
  EXPECT_TRUE(backup.hasMapData);
  EXPECT_FALSE(backup.backup);
}

TEST(FreeplaneReaderTest, TimesBefore1970AreKeptAndOnlyUnusableOnesTakeTheTimeOfReading) {
  // Taken before reading, so a time filled in by the reader cannot be earlier than this.
  const QDateTime before = QDateTime::currentDateTime();
  const auto read = readMm(QStringLiteral(
      "<map><node TEXT=\"r\" CREATED=\"-86400000\" MODIFIED=\"0\">"
      "<node TEXT=\"a\" CREATED=\"1.5\" MODIFIED=\"99999999999999999999\"/><node TEXT=\"b\"/></node></map>"));
  const auto& nodes = read.document.nodes;
  // Minus 86400000 is one day before 1970 and is kept. The others are replaced by the time of
  // reading: 0, the fraction 1.5, a number too large for 64 bits and a missing attribute.
  EXPECT_EQ(nodes[0].createdAt.toMSecsSinceEpoch(), -86400000);
  for (const QDateTime& time : {nodes[0].modifiedAt, nodes[1].createdAt, nodes[1].modifiedAt, nodes[2].createdAt})
    EXPECT_GE(time, before);
}

TEST(FreeplaneReaderTest, DuplicateIdsGetTheirOwnIdsAndReferencesResolveToTheFirst) {
  const auto read = readMm(QStringLiteral(
      "<map><node TEXT=\"r\"><node TEXT=\"first\" ID=\"ID_1\"/><node TEXT=\"second\" ID=\"ID_1\"/>"
      "<node TEXT=\"linker\" LINK=\"#ID_1\"><arrowlink DESTINATION=\"ID_1\"/></node></node></map>"));
  const MapDocument& document = read.document;
  const MapNode& first = nodeWithText(document, "first");
  // Both nodes survive although they share ID_1. The link, the arrow and the fileIds entry must
  // agree on the first one, or references would depend on which lookup was used.
  EXPECT_NE(first.id, nodeWithText(document, "second").id);
  EXPECT_EQ(nodeWithText(document, "linker").link, "node:" + first.id);
  EXPECT_EQ(document.relations[0].targetId, first.id);
  EXPECT_EQ(read.fileIds.value("ID_1"), first.id);
}

TEST(FreeplaneReaderTest, AppDataIsLaidOverTheElements) {
  const auto read = readMm(QStringLiteral(
      "<map><node TEXT=\"r\" ID=\"ID_r\">"
      "<corvane DATA='{\"map\":{\"mapId\":\"m9\",\"sheetCount\":2,\"sheetOrder\":1,\"title\":\"Map\",\"sheetTitle\":\"Two\","
      "\"sourceFormat\":\"xmind\",\"createdAt\":-1000,\"modifiedAt\":1.5,"
      "\"namedStyles\":[{\"name\":\"Important\",\"style\":{\"shape\":\"oval\",\"bold\":true}},{\"name\":3}],"
      "\"boundaries\":[{\"nodeIds\":[\"ID_a\",\"ID_gone\"],\"title\":\"B\"}]}}'/>"
      "<node TEXT=\"a\" ID=\"ID_a\" STYLE=\"bubble\"><arrowlink DESTINATION=\"ID_r\"/>"
      "<corvane DATA='{\"shape\":\"bubble\",\"x\":4,\"y\":-2.5,\"manual\":true,\"type\":\"summary\",\"summaryOf\":[\"ID_r\",\"ID_x\"],"
      "\"styleRef\":\"Important\",\"icons\":[\"own\"],\"note\":\" \",\"text\":\" spaced \",\"task\":{\"priority\":2},"
      "\"arrows\":[{\"i\":0,\"s\":\"square\",\"e\":\"circle\"},{\"i\":5,\"s\":\"circle\"}]}'/></node>"
      "<node TEXT=\"b\"><corvane DATA='not json'/><corvane DATA='{\"text\":\"ignored\"}'/></node>"
      "</node></map>"));
  const MapDocument& document = read.document;
  ASSERT_TRUE(read.backup);
  // All three values are present and in bounds, 1 being below the count of 2, so the file is known
  // as the second sheet of map m9.
  EXPECT_EQ(*read.backup, (BackupSheetInfo{"m9", 2, 1}));
  EXPECT_EQ(document.id, "m9");
  EXPECT_EQ(document.title, "Map");
  EXPECT_EQ(document.sheets[0].title, "Two");
  EXPECT_EQ(document.sheets[0].displayOrder, 1);
  EXPECT_EQ(document.sourceFormat, SourceFormat::xmind);
  EXPECT_EQ(document.createdAt.toMSecsSinceEpoch(), -1000);
  // 1.5 is not a whole number of milliseconds, so the time of reading stands here, while the
  // negative createdAt is accepted.
  EXPECT_GT(document.modifiedAt.toMSecsSinceEpoch(), 1000);
  // The second entry is an object whose name is a number; it is left out and the file is still
  // read. An entry that is no object at all refuses the file, as a case of RefusedFilesSayWhy
  // shows.
  ASSERT_EQ(document.namedStyles.size(), 1);
  EXPECT_EQ(document.namedStyles[0].name, "Important");
  EXPECT_EQ(document.namedStyles[0].style.shape, NodeShape::oval);

  const MapNode& root = document.nodes[0];
  const MapNode& a = nodeWithText(document, " spaced ");
  ASSERT_EQ(document.boundaries.size(), 1);
  // The JSON uses ids of the file. ID_a is translated to the document's id and ID_gone, which no
  // node has, is removed; summaryOf below is treated alike.
  EXPECT_EQ(document.boundaries[0].nodeIds, QStringList({a.id}));
  EXPECT_EQ(document.boundaries[0].title, "B");
  // STYLE="bubble" alone would give roundRect, so the shape bubble can come from the app data
  // only.
  EXPECT_EQ(a.style.shape, NodeShape::bubble);
  EXPECT_EQ(a.positionX, 4);
  EXPECT_EQ(a.positionY, -2.5);
  EXPECT_TRUE(a.positionManual);
  EXPECT_EQ(a.nodeType, NodeType::summary);
  EXPECT_EQ(a.summaryOf, QStringList({root.id}));
  EXPECT_EQ(a.localisedStyleRef, "Important");
  EXPECT_EQ(a.icons, QStringList({"own"}));
  // A blank note has no richcontent in a written file, so the JSON is the one place it can be
  // restored from.
  EXPECT_EQ(a.noteHtml, " ");
  ASSERT_TRUE(a.task);
  EXPECT_EQ(a.task->priority, 2);
  // The entry with i 0 belongs to the node's first arrowlink and sets both its ends. The entry
  // with i 5 has no arrowlink to go with and is passed over.
  EXPECT_EQ(document.relations[0].style.startArrow, ArrowType::square);
  EXPECT_EQ(document.relations[0].style.endArrow, ArrowType::circle);
  // DATA that is not JSON is ignored without an error, and the second corvane element of the same
  // node is not used in its place.
  EXPECT_EQ(nodeWithText(document, "b").text, "b");
}

TEST(FreeplaneReaderTest, BackupIdentityNeedsAllThreeValuesInBounds) {
  // Each text breaks one rule: an order of 2 is not below a count of 2, the id is empty, the count
  // is zero, 1.0 is written as a fraction although its value is whole, the id is missing, the
  // order is negative.
  const char* maps[] = {
      R"({"mapId":"m","sheetCount":2,"sheetOrder":2})", R"({"mapId":"","sheetCount":1,"sheetOrder":0})",
      R"({"mapId":"m","sheetCount":0,"sheetOrder":0})", R"({"mapId":"m","sheetCount":1.0,"sheetOrder":0})",
      R"({"sheetCount":1,"sheetOrder":0})", R"({"mapId":"m","sheetCount":3,"sheetOrder":-1})"};
  for (const char* map : maps) {
    const QByteArray bytes = QStringLiteral("<map><node TEXT=\"r\"><corvane DATA='{\"map\":%1}'/></node></map>").arg(QLatin1String(map)).toUtf8();
    const auto read = readFreeplaneDocument(bytes, "x.mm");
    EXPECT_FALSE(read.backup) << map;
    EXPECT_FALSE(readBackupSheetInfo(bytes)) << map;
    // The map object is present even though its identity is unusable, so these files still count
    // as having map data, and both ways of asking for the identity must agree that there is none.
    EXPECT_TRUE(hasMapAppData(bytes)) << map;
    // The order falls back to 0 even where the JSON gives 2, and the map id is not taken over
    // either: an identity counts as a whole or not at all.
    EXPECT_EQ(read.document.sheets[0].displayOrder, 0);
    EXPECT_NE(read.document.id, "m");
  }
  // map has to be an object, not an array. Broken XML gives false here instead of an exception.
  EXPECT_FALSE(hasMapAppData("<map><node TEXT=\"r\"><corvane DATA='{\"map\":[]}'/></node></map>"));
  EXPECT_FALSE(hasMapAppData("<map><node"));
}

TEST(FreeplaneReaderTest, NestingIsLimitedOnlyForFilesWithoutMapData) {
  // The limit lies exactly between these two calls: a root with 512 levels below it is read, and
  // one more level is refused.
  EXPECT_EQ(readMm(chain(513)).document.nodes.size(), 513);
  EXPECT_EQ(failureOf(chain(514).toUtf8()), nestingLimitMessage());
  const auto backup = readMm(chain(1000, QStringLiteral("<corvane DATA='{\"map\":{}}'/>")));
  // The assertion guards the index 998 in the next check. Nodes are listed parent before child, so
  // the last of a chain hangs from the one before it.
  ASSERT_EQ(backup.document.nodes.size(), 1000);
  EXPECT_EQ(backup.document.nodes.last().parentId, backup.document.nodes[998].id);
}

TEST(FreeplaneReaderTest, RefusedFilesSayWhy) {
  struct Case {
    // Bytes rather than a QString, since some cases are not valid UTF-8 or declare an encoding of
    // their own.
    QByteArray bytes;
    const char* message;  // a pattern of the message
  };
  // The messages are regular expressions, and except for the first they match a part of the text.
  // 0xC3 opens a two-byte sequence that 0x28 cannot continue, and nbsp is an entity of HTML that
  // XML does not define. The last two are valid JSON with an entry of the wrong type, which
  // refuses the whole file, unlike DATA that is not JSON.
  const Case cases[] = {
      {"<map><other/></map>", "^No root node in \\.mm file$"},
      {"", "Premature end of document"},
      {"<?xml version=\"1.0\"?>", "Premature end of document"},
      {"<?xml version=\"1.0\"?><!DOCTYPE map [<!ENTITY a \"aaaaaaaa\">]><map><node TEXT=\"&a;\"/></map>", "entities"},
      {"<map><node TEXT=\"\xC3\x28\"/></map>", "not valid UTF-8"},
      {"<map><node TEXT=\"a\"></map>", "line 1"},
      {"<map><node TEXT=\"a\" ID=\"x\" ID=\"y\"/></map>", "line 1"},
      {"<map><node TEXT=\"&nbsp;\"/></map>", "nbsp"},
      {"<?xml version=\"1.0\" encoding=\"no-such-code\"?><map/>", "unknown encoding"},
      {"<map><node TEXT=\"r\"><corvane DATA='{\"map\":{\"namedStyles\":[3]}}'/></node></map>", "namedStyles"},
      {"<map><node TEXT=\"r\"><corvane DATA='{\"icons\":[3]}'/></node></map>", "icons"},
  };
  for (const Case& c : cases) {
    const QString message = failureOf(c.bytes);
    EXPECT_TRUE(message.contains(QRegularExpression(QLatin1String(c.message)))) << c.bytes.toStdString() << " gave " << message.toStdString();
  }
}

TEST(FreeplaneReaderTest, EncodingsByteOrderMarksAndLargeInputs) {
  // The single byte 0xE9 is é in ISO-8859-1 but incomplete as UTF-8, so the title comes out right
  // only if the declared encoding is used.
  const QByteArray latin = "<?xml version='1.0' encoding=\"ISO-8859-1\"?><map><node TEXT=\"caf\xE9\"/></map>";
  EXPECT_EQ(readFreeplaneDocument(latin, "x.mm").document.title, QStringLiteral("caf\u00E9"));
  // The byte order mark in front must not be taken for text before the root element.
  const QByteArray bom = "\xEF\xBB\xBF<map><node TEXT=\"caf\xC3\xA9\"/></map>";
  EXPECT_EQ(readFreeplaneDocument(bom, "x.mm").document.title, QStringLiteral("caf\u00E9"));

  QString wide = QStringLiteral("<map><node TEXT=\"r\">");
  // Each node links to its mirror image: number 0 points to ID_9999, which is nodes[10000] because
  // the root takes index 0. Half of the links thus point forward.
  for (int i = 0; i < 10000; ++i) wide += QStringLiteral("<node TEXT=\"n%1\" ID=\"ID_%1\" LINK=\"#ID_%2\"/>").arg(i).arg(9999 - i);
  const auto read = readMm(wide + QStringLiteral("</node></map>"));
  ASSERT_EQ(read.document.nodes.size(), 10001);
  EXPECT_EQ(read.document.nodes[1].link, "node:" + read.document.nodes[10000].id);

  // 100000 nested elements inside a note would use up the stack of a reader or writer that calls
  // itself for each level. They are markup and not nodes, so the nesting limit does not refuse
  // them.
  QString deepNote = QStringLiteral("<map><node TEXT=\"r\"><richcontent TYPE=\"NOTE\"><html>");
  for (int i = 0; i < 100000; ++i) deepNote += QStringLiteral("<b>");
  deepNote += QStringLiteral("deep");
  for (int i = 0; i < 100000; ++i) deepNote += QStringLiteral("</b>");
  const auto note = readMm(deepNote + QStringLiteral("</html></richcontent></node></map>"));
  ASSERT_TRUE(note.document.nodes[0].noteHtml);
  EXPECT_TRUE(note.document.nodes[0].noteHtml->contains(QStringLiteral("<b>deep</b>")));
}

TEST(ImportRulesTest, TitlesSidesAndFlattenedStyles) {
  // The title ends at the first dot, not the last: a.b.mm gives "a". A name without a dot is used
  // whole.
  EXPECT_EQ(titleFromFileName("notes.mm"), "notes");
  EXPECT_EQ(titleFromFileName("a.b.mm"), "a");
  EXPECT_EQ(titleFromFileName("README"), "README");
  EXPECT_EQ(readFreeplaneDocument("<map><node/></map>", "plan.final.mm").document.title, "plan");

  MapDocument document;
  NodeStyle important;
  important.shape = NodeShape::oval;
  important.bold = true;
  important.color = "#00FF00";
  // Two styles share the name, and the first is empty. The oval shape and bold type expected below
  // can therefore come from the second alone.
  document.namedStyles = {{"s1", "m", "Important", {}}, {"s2", "m", "Important", important}};
  MapNode node;
  node.localisedStyleRef = "Important";
  // The node's own colour differs from that of the style and must win over it.
  node.style.color = "#FF0000";
  node.style.uniformShape = true;
  MapNode plain;
  plain.style.color = "#0000FF";
  document.nodes = {node, plain};
  const MapDocument flat = flattenNamedStyles(document);
  EXPECT_EQ(flat.nodes[0].style.shape, NodeShape::oval);
  EXPECT_TRUE(flat.nodes[0].style.bold);
  EXPECT_EQ(flat.nodes[0].style.color, "#FF0000");
  // The node had set uniformShape, yet it is off in the result, so this field does not follow the
  // rule of the colour.
  EXPECT_FALSE(flat.nodes[0].style.uniformShape);
  // Flattening copies values into the node but keeps its reference and the list of styles. A node
  // that refers to no style comes back unchanged.
  EXPECT_EQ(flat.nodes[0].localisedStyleRef, "Important");
  EXPECT_EQ(flat.nodes[1], plain);
  EXPECT_EQ(flat.namedStyles, document.namedStyles);
}

} // namespace
} // namespace corvane
