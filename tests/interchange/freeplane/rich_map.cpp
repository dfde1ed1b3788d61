/*
 * Builds the fixed map that the interchange tests write, read back and compare. plainNode gives
 * each node its ids and times, fullyStyledNode and summaryNode fill two nodes in detail, and
 * richThreeSheetMap adds the others along with relations, boundaries, named styles and display
 * options. Each call builds a new document with the same content, so a test can change its own
 * without affecting others. Tests rely on the order of the nodes and sheets and on many of the
 * literal values.
 */
#include "rich_map.h"

namespace corvane::test {

QDateTime utcAt(qint64 milliseconds) { return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC); }

MapNode plainNode(const QString& id, const QString& sheetId, std::optional<QString> parentId, const QString& text) {
  MapNode node;
  node.id = id;
  // Fixed, so a document that takes in these nodes must have the id "m1" too.
  node.mapId = QStringLiteral("m1");
  node.sheetId = sheetId;
  node.parentId = std::move(parentId);
  node.text = text;
  node.createdAt = utcAt(1'700'000'000'000);
  // 60.123 seconds after createdAt: the two times cannot be mixed up unnoticed, and the odd
  // milliseconds show whether a format rounds to seconds.
  node.modifiedAt = utcAt(1'700'000'060'123);
  return node;
}

namespace {

MapNode fullyStyledNode() {
  // The leading space is part of the text and is lost if anything on the way trims it.
  MapNode node = plainNode("n-1", "s1", "root1", " Lead");
  NodeStyle& style = node.style;
  style.shape = NodeShape::oval;
  style.color = "#112233";
  style.backgroundColor = "#FFEEDD";
  style.borderColor = "#445566";
  style.borderDash = DashPattern::dashed;
  style.borderWidth = 2.5;
  style.borderWidthLikeEdge = true;
  // Differs from the width and dash flags beside it, so mixing it up with either of them shows.
  style.borderColorLikeEdge = false;
  style.borderDashLikeEdge = true;
  style.fontFamily = "Noto Sans";
  style.fontSize = 12.5;
  style.bold = style.italic = style.strikethrough = style.underline = true;
  style.textAlign = TextAlign::center;
  style.maxWidth = 300;
  style.minWidth = 40.25;
  style.uniformShape = true;
  style.vgapQuantity = 3;
  style.horizontalMargin = 4.5;
  style.verticalMargin = 2;
  style.iconSize = 16;
  // The values are type, colour, width and dash. Other nodes leave colour and width unset, to
  // check that "unset" survives as well.
  node.edgeStyle = EdgeStyle{EdgeStyleType::linear, "#808080", 1.5, DashPattern::dashed};
  node.cloud = NodeCloud{"#EEEEFF", CloudShape::arc};
  node.icons = {"idea", "rocket"};
  // The ampersand has to be escaped in XML.
  node.attributes = {{"owner", "Ann & Bob"}, {"cvx.analysisKey", "src/a.cpp"}};
  node.tags = {"urgent", "q1"};
  // The time is 86,400,000 milliseconds, one day, after the node's createdAt.
  node.task = NodeTask{2, 50, QStringLiteral("ann"), utcAt(1'700'086'400'000)};
  // Points to a node on the same sheet, unlike the link of n4, which leads to another sheet.
  node.link = "node:n-2";
  // The open <br> is closed when written as XML, so the exact original comes back only through the
  // copy in the app data.
  node.noteHtml = "first<br>second";
  node.detailHtml = "<p>A detail</p>";
  node.collapsed = true;
  node.positionSide = PositionSide::topOrLeft;
  node.positionManual = true;
  // Negative and fractional, so a lost sign or a rounding shows.
  node.positionX = -120.5;
  node.positionY = 48;
  node.nodeType = NodeType::callout;
  node.localisedStyleRef = "styles.topic";
  return node;
}

MapNode summaryNode() {
  MapNode node = plainNode("n-2", "s1", "root1", "Summary");
  node.style.shape = NodeShape::bubble;
  node.style.borderDash = DashPattern::dotted;
  node.style.textAlign = TextAlign::right;
  node.edgeStyle = EdgeStyle{EdgeStyleType::bezier, std::nullopt, std::nullopt, DashPattern::dotted};
  node.cloud = NodeCloud{std::nullopt, CloudShape::roundRect};
  node.icons = {"thumbs_down", "priority_9"};
  node.imageRef = "images/cover.png";
  // Spaces alone are still a note and must not come back as no note.
  node.noteHtml = "   ";
  node.detailHtml = "<html><head><title>T</title></head><body><p>Doc</p></body></html>";
  node.nodeType = NodeType::summary;
  // Names a sibling: n-1 and n-2 both hang under root1.
  node.summaryOf = {"n-1"};
  node.link = "https://example.org/?a=1&b=2";
  return node;
}

} // namespace

MapDocument richThreeSheetMap() {
  MapDocument document;
  document.id = "m1";
  document.title = "Plan";
  document.sourceFormat = SourceFormat::xmind;
  document.createdAt = utcAt(1'600'000'000'000);
  document.modifiedAt = utcAt(1'700'000'100'999);
  // The display numbers 1, 3 and 5 have gaps and the order does not follow the sheet ids, so
  // sorting by id would show. Tests expect the titles as Second, Third, First.
  document.sheets = {{"s2", "m1", "Second", "root2", 1}, {"s3", "m1", "Third", "root3", 3}, {"s1", "m1", "First", "root1", 5}};

  MapNode root1 = plainNode("root1", "s1", std::nullopt, "Plan");
  MapNode third = plainNode("n3", "s1", "root1", "Rounded");
  third.style.shape = NodeShape::roundRect;
  third.style.borderDash = DashPattern::closeDots;
  third.edgeStyle = EdgeStyle{EdgeStyleType::sharp, std::nullopt, 3, DashPattern::closeDots};
  third.cloud = NodeCloud{"#000000", CloudShape::rect};
  third.nodeType = NodeType::floating;
  third.noteHtml = "<p>One <b>well-formed</b> paragraph</p>";
  MapNode fourth = plainNode("n4", "s1", "n3", "Diamond");
  fourth.style.shape = NodeShape::diamond;
  fourth.edgeStyle = EdgeStyle{EdgeStyleType::hidden, std::nullopt, std::nullopt, DashPattern::solid};
  fourth.cloud = NodeCloud{std::nullopt, CloudShape::star};
  // root2 is on sheet s2, so this link must still find its node after an import has given out new
  // ids.
  fourth.link = "node:root2";
  MapNode fifth = plainNode("n5", "s1", "n3", "Slanted");
  fifth.style.shape = NodeShape::parallelogram;
  MapNode sixth = plainNode("n6", "s1", "n3", "Six sides");
  sixth.style.shape = NodeShape::hexagon;
  sixth.icons = {"checkmark", "warning", "help", "flag", "link", "stop", "bookmark", "thumbs_up", "star", "important",
                 "coffee"};
  MapNode seventh = plainNode("n7", "s1", "n3", "Callout");
  seventh.style.shape = NodeShape::callout;
  // Priorities 1 to 8; summaryNode has priority_9.
  seventh.icons = {"priority_1", "priority_2", "priority_3", "priority_4", "priority_5", "priority_6", "priority_7",
                   "priority_8"};

  MapNode root2 = plainNode("root2", "s2", std::nullopt, "Second root");
  MapNode root3 = plainNode("root3", "s3", std::nullopt, "Third root");
  root3.positionSide = PositionSide::topOrLeft;
  // Written raw into an XML attribute, the line feed would be read back as a space.
  MapNode child3 = plainNode("c3", "s3", "root3", "Multi\nline");
  child3.positionSide = PositionSide::bottomOrRight;

  // Eight nodes on s1, one on s2 and two on s3, 11 in all. Tests index nodes[0] as root1 and
  // nodes[1] as the fully styled node, so new nodes belong at the end.
  document.nodes = {root1, fullyStyledNode(), summaryNode(), third, fourth, fifth, sixth, seventh, root2, root3, child3};

  RelationStyle circleStart;
  circleStart.shape = ArrowLinkShape::cubicCurve;
  circleStart.color = "#FF0000";
  circleStart.width = 2;
  circleStart.transparency = 128;
  circleStart.dash = DashPattern::dashed;
  circleStart.startArrow = ArrowType::circle;
  circleStart.endArrow = ArrowType::defaultArrow;
  circleStart.labelFontSize = 9.5;
  circleStart.labelFontFamily = "Serif";
  RelationStyle squareEnd;
  squareEnd.shape = ArrowLinkShape::straight;
  squareEnd.dash = DashPattern::dotted;
  squareEnd.startArrow = ArrowType::none;
  squareEnd.endArrow = ArrowType::square;
  RelationStyle plainEnds;
  plainEnds.shape = ArrowLinkShape::linearPath;
  plainEnds.dash = DashPattern::closeDots;
  plainEnds.startArrow = ArrowType::none;
  plainEnds.endArrow = ArrowType::none;
  // The values are id, map, sheet, the two ends, label and style. The quotes in the first label
  // need escaping inside an attribute.
  document.relations = {
      {"e1", "m1", "s1", "n-1", "n-2", QStringLiteral("depends \"on\""), circleStart},
      {"e2", "m1", "s1", "n-1", "n3", std::nullopt, squareEnd},
      {"e3", "m1", "s1", "n3", "n4", std::nullopt, plainEnds},
      // An end on another sheet: not written.
      {"e4", "m1", "s1", "n3", "root2", std::nullopt, plainEnds},
  };

  NodeStyle groupStyle;
  groupStyle.backgroundColor = "#EEEEEE";
  // The second boundary has neither label nor style, to check that both may be absent.
  document.boundaries = {{"b1", "m1", "s1", {"n3", "n4"}, QStringLiteral("Group"), groupStyle},
                         {"b2", "m1", "s2", {"root2"}, std::nullopt, std::nullopt}};
  NodeStyle important;
  important.bold = true;
  important.color = "#CC0000";
  // "Quiet" sets no style field at all, and a style like that must still be kept. An import test
  // refers to "Important" by its title and expects its bold and colour on the node.
  document.namedStyles = {{"ns1", "m1", "Important", important}, {"ns2", "m1", "Quiet", NodeStyle{}}};

  document.displayOptions.edgeColorConfiguration = {"#123456", "#654321"};
  document.displayOptions.autoCompactLayout = true;
  document.displayOptions.showNoteIcons = false;
  document.displayOptions.showIconsBesideNodes = false;
  document.displayOptions.showTagsUnderNodes = false;
  document.displayOptions.fitToViewport = true;
  return document;
}

} // namespace corvane::test
