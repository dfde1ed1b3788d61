/*
 * Checks the map model in its three forms: as C++ values, as JSON and as database rows. The
 * fixture document, with one bare and one full node, feeds the golden, round-trip and copy tests,
 * so a change to it reaches several of them. Rows are made by applying the companion from toRow to
 * a row with written, and are read back with fromRows or fromRow. The other tests cover reading:
 * null columns and unknown names give defaults, while text that does not decode must end in a
 * FormatException.
 */
#include "app/log/errors.h"
#include "model/json_members.h"
#include "model/map_document_rows.h"
#include "storage/schema/row_records.h"
#include "written_row.h"

#include <QFile>

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Local date-times built from their fields, so the JSON texts do not depend on the time zone.
QDateTime at(qint64 seconds) {
  // The argument counts as a distance from 1'700'000'000, which stands for 22:00 local time on 14
  // November 2023, not as a true epoch second: at(1'700'000'060) is 22:01 that evening, and
  // at(1'700'086'400) is 22:00 a day later.
  return QDateTime(QDate(2023, 11, 14), QTime(22, 0)).addSecs(seconds - 1'700'000'000);
}

// A node that sets every field.
MapNode fullNode() {
  MapNode node;
  node.id = "n1";
  node.mapId = "m1";
  node.sheetId = "s1";
  node.parentId = "root";
  node.text = "Full node";
  node.noteHtml = "<p>note</p>";
  node.detailHtml = "<p>detail</p>";
  node.imageRef = "img-1";
  node.link = "https://example.org";
  node.positionX = 120.5;
  node.positionY = -40;
  node.collapsed = true;
  // Differs from bottomOrRight, which an unknown name falls back to, so a side lost in a
  // conversion shows up as a difference. The node type below is likewise not the fallback.
  node.positionSide = PositionSide::topOrLeft;
  node.positionManual = true;
  node.nodeType = NodeType::summary;
  node.createdAt = at(1'700'000'000);
  node.modifiedAt = at(1'700'000'060);
  node.style.shape = NodeShape::oval;
  node.style.fontSize = 14;
  node.edgeStyle = EdgeStyle{EdgeStyleType::sharp, "#FF0000", 2, DashPattern::dashed};
  node.icons = {"flag", "star"};
  node.tags = {"t1"};
  node.attributes = {{"owner", "me"}, {"cvx.analysisKey", "src/a"}};
  node.cloud = NodeCloud{"#00FF00", CloudShape::star};
  node.localisedStyleRef = "styles.topic";
  node.task = NodeTask{1, 40, "ann", at(1'700'086'400)};
  node.summaryOf = {"n2", "n3"};
  return node;
}

// One sheet with a bare root and the full node under it, so both mostly unset and fully set nodes
// pass through the conversions. The relation, the boundary and the nodes refer to each other by
// the ids given here; change them together.
MapDocument fullDocument() {
  MapDocument document;
  document.id = "m1";
  document.title = "Plan";
  document.sourceFormat = SourceFormat::xmind;
  document.createdAt = at(1'700'000'000);
  document.modifiedAt = at(1'700'000'100);
  document.lastOpened = at(1'700'000'200);
  document.sheets = {{"s1", "m1", "Sheet 1", "root", 0}};
  MapNode root;
  root.id = "root";
  root.mapId = "m1";
  root.sheetId = "s1";
  root.text = "Root";
  root.createdAt = root.modifiedAt = at(1'700'000'000);
  document.nodes = {root, fullNode()};
  RelationStyle relationStyle;
  relationStyle.color = "#333333";
  relationStyle.labelFontSize = 11;
  // The braces fill the members by position. Many of them are strings, so reordering members of
  // the type can shift the values here without a compile error.
  document.relations = {{"e1", "m1", "s1", "root", "n1", "depends on", relationStyle}};
  NodeStyle boundaryStyle;
  boundaryStyle.backgroundColor = "#EEEEEE";
  document.boundaries = {{"b1", "m1", "s1", {"n1"}, "Group", boundaryStyle}};
  document.namedStyles = {{"ns1", "m1", "Important", boundaryStyle}};
  document.displayOptions.edgeColorConfiguration = {"#123456"};
  document.displayOptions.fitToViewport = true;
  return document;
}

// Covers the display options and the five lists; the map's own id, title, source format and times
// are not in this JSON, so the golden file says nothing about them. push_back on a missing member
// creates the array, which means that an empty list would leave its member out altogether.
Json documentJson(const MapDocument& document) {
  Json json = Json::object();
  json["displayOptions"] = document.displayOptions.toJson();
  for (const auto& sheet : document.sheets) json["sheets"].push_back(sheet.toJson());
  for (const auto& node : document.nodes) json["nodes"].push_back(node.toJson());
  for (const auto& relation : document.relations) json["relations"].push_back(relation.toJson());
  for (const auto& boundary : document.boundaries) json["boundaries"].push_back(boundary.toJson());
  for (const auto& style : document.namedStyles) json["namedStyles"].push_back(style.toJson());
  return json;
}

using test::written;

// Regenerate with CORVANE_REGENERATE_GOLDEN=1 after an intended change of the JSON forms.
TEST(MapDocumentJson, GoldenFormOfEveryField) {
  const QString path = QStringLiteral(CORVANE_MODEL_TEST_DATA "/document/expected.json");
  // Compared as text, so the indentation of two and the final line feed belong to the expected
  // file as well.
  const std::string actual = documentJson(fullDocument()).dump(2) + "\n";
  QFile file(path);
  // What counts is that the variable is set, not its value: setting it to 0 regenerates too. Such
  // a run overwrites the expected file and returns before comparing anything.
  if (qEnvironmentVariableIsSet("CORVANE_REGENERATE_GOLDEN")) {
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(actual));
    return;
  }
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  EXPECT_EQ(actual, file.readAll().toStdString());
}

TEST(MapDocumentJson, OptionalMembersAreLeftOut) {
  MapNode node = fullNode();
  MapNodeChanges changes;
  // This one flag has to remove both coordinates and the manual mark, which fullNode sets to true.
  changes.clearPosition = true;
  changes.clearNote = changes.clearDetail = changes.clearLink = true;
  const Json json = node.copyWith(changes).toJson();
  for (const char* key : {"positionX", "positionY", "positionManual", "noteHtml", "detailHtml", "link"}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(json.contains(key));
  }
  MapNode bare;
  const Json bareJson = bare.toJson();
  for (const char* key : {"parentId", "edgeStyle", "cloud", "task", "localisedStyleRef", "imageRef"})
    EXPECT_FALSE(bareJson.contains(key)) << key;
  // Lists are written even when they are empty, unlike the unset optional values above, so a
  // reader of the JSON finds an array here.
  EXPECT_TRUE(bareJson["icons"].is_array() && bareJson["attributes"].is_array() && bareJson["summaryOf"].is_array());
}

// Loads rows that also hold columns the model does not carry, then writes the loaded document over
// those same rows. Equality at the end means that a load and save neither alters a known column
// nor resets an unknown one.
TEST(MapDocumentRows, RowsToDocumentToRowsIsExact) {
  const MapDocument document = fullDocument();
  MapDocumentRows rows;
  rows.map = written(schema::DbMap{}, document.toRow());
  // Set on the row alone. The comparison after the load holds only if the map's toRow leaves these
  // two columns out.
  rows.map.participantId = "p-1";
  rows.map.revCounterNext = 9;
  for (const auto& sheet : document.sheets) rows.sheets.append(written(schema::DbSheet{}, sheet.toRow()));
  for (const auto& node : document.nodes) {
    schema::DbNode row;
    // The node's counterpart of the map columns above: MapNode has no place for these values, so
    // they can survive a save only by not being written.
    row.embedding = QByteArray("\x01\x02", 2);
    row.originId = node.id;
    row.revCounter = 3;
    rows.nodes.append(written(row, node.toRow()));
  }
  for (const auto& relation : document.relations) rows.edges.append(written(schema::DbEdge{}, relation.toRow()));
  for (const auto& boundary : document.boundaries) rows.boundaries.append(written(schema::DbBoundary{}, boundary.toRow()));
  for (const auto& style : document.namedStyles) rows.namedStyles.append(written(schema::DbNamedStyle{}, style.toRow()));

  const MapDocument loaded = MapDocument::fromRows(rows);
  EXPECT_EQ(loaded, document);
  EXPECT_EQ(written(rows.map, loaded.toRow()), rows.map);
  // Rows and loaded nodes are paired by index, so the load has to keep the order of the rows too.
  for (qsizetype i = 0; i < rows.nodes.size(); ++i) {
    const schema::NodesCompanion companion = loaded.nodes[i].toRow();
    // Even a null or a zero counter set here would replace the stored value, because the loaded
    // node never knew it; the columns must be absent from the companion.
    EXPECT_FALSE(companion.embedding.present() || companion.originId.present() || companion.revAuthor.present() ||
                 companion.revCounter.present() || companion.extJson.present());
    EXPECT_EQ(written(rows.nodes[i], companion), rows.nodes[i]);
  }
  EXPECT_EQ(written(rows.edges[0], loaded.relations[0].toRow()), rows.edges[0]);
  EXPECT_EQ(written(rows.boundaries[0], loaded.boundaries[0].toRow()), rows.boundaries[0]);
  EXPECT_EQ(written(rows.namedStyles[0], loaded.namedStyles[0].toRow()), rows.namedStyles[0]);
  EXPECT_EQ(written(rows.sheets[0], loaded.sheets[0].toRow()), rows.sheets[0]);
}

// The JSON columns of a default row are null, which is a legal state and reads as the default
// value, in contrast to text that is present but does not decode.
TEST(MapDocumentRows, NullColumnsAndUnknownNamesReadAsDefaults) {
  schema::DbNode row;
  row.id = "n";
  // Neither this text nor the empty node type below names an enum value. Both fall back quietly
  // instead of failing the load.
  row.positionSide = "middle";
  row.nodeType = "";
  const MapNode node = MapNode::fromRow(row);
  EXPECT_EQ(node.style, NodeStyle{});
  EXPECT_TRUE(node.icons.isEmpty() && node.tags.isEmpty() && node.attributes.isEmpty() && node.summaryOf.isEmpty());
  EXPECT_FALSE(node.edgeStyle || node.cloud || node.task);
  EXPECT_EQ(node.positionSide, PositionSide::bottomOrRight);
  EXPECT_EQ(node.nodeType, NodeType::normal);
  // Null is not kept through a save: an empty list is written back as an empty JSON array.
  EXPECT_EQ(node.toRow().iconsJson.value(), QString("[]"));

  MapDocumentRows rows;
  rows.map.sourceFormat = "mindmanager";
  const MapDocument document = MapDocument::fromRows(rows);
  EXPECT_EQ(document.sourceFormat, SourceFormat::native);
  EXPECT_EQ(document.displayOptions, MapDisplayOptions{});
  schema::DbEdge edge;
  EXPECT_EQ(MapRelation::fromRow(edge).style, RelationStyle{});
  schema::DbBoundary boundary;
  boundary.nodeIdsJson = "[]";
  // A null style reads as the default style for a relation, but as no style at all for a boundary.
  EXPECT_FALSE(MapBoundary::fromRow(boundary).style);
}

// The compact lists are read without the parser; every other form of the same list, and every
// near miss of the compact form, must still read as the parser reads it.
TEST(MapDocumentRows, ListColumnsReadTheSameInEveryJsonForm) {
  // The last text holds a lone surrogate, which has no UTF-8 form. It has to read as a question
  // mark, and a reader that takes the characters over directly must not let the surrogate through.
  const std::vector<std::pair<QString, QStringList>> texts{
      {R"([])", {}},
      {R"(["star"])", {"star"}},
      {R"(["a","","c d"])", {"a", "", "c d"}},
      {QString::fromUtf8(R"(["ü✓😀"])"), {QString::fromUtf8("ü✓😀")}},
      {R"([ "a" , "b" ])", {"a", "b"}},
      {R"(["quote \" and \\ slash"])", {"quote \" and \\ slash"}},
      {R"(["\u0041\n"])", {"A\n"}},
      {"\n[\"a\"]\n", {"a"}},
      {QString("[\"a") + QChar(0xD800) + QString("b\"]"), {"a?b"}},
  };
  for (const auto& [text, expected] : texts) {
    SCOPED_TRACE(text.toStdString());
    schema::DbNode row;
    row.iconsJson = text;
    // Both columns hold plain string lists, so one text must give the same result in either.
    row.summaryOfJson = text;
    const MapNode node = MapNode::fromRow(row);
    EXPECT_EQ(node.icons, expected);
    EXPECT_EQ(node.summaryOf, expected);
  }

  // Attributes are a list, not a map: order and repeated keys are kept. Members may come in
  // another order, and unknown ones are ignored. The tab is a JSON escape in the raw text and a
  // real tab character in the expected key.
  const std::vector<std::pair<QString, NodeAttributeList>> attributes{
      {R"([{"key":"owner","value":"ana"}])", {{"owner", "ana"}}},
      {R"([{"key":"a","value":""},{"key":"a","value":"2"}])", {{"a", ""}, {"a", "2"}}},
      {R"([{"value":"ana","key":"owner"}])", {{"owner", "ana"}}},
      {R"([{"key":"owner","value":"ana","extra":1}])", {{"owner", "ana"}}},
      {R"([{"key":"tab\there","value":"ana"}])", {{"tab\there", "ana"}}},
      {R"([ {"key": "owner", "value": "ana"} ])", {{"owner", "ana"}}},
  };
  for (const auto& [text, expected] : attributes) {
    SCOPED_TRACE(text.toStdString());
    schema::DbNode row;
    row.attributesJson = text;
    EXPECT_EQ(MapNode::fromRow(row).attributes, expected);
  }

  // Each text misses a valid list by little: a trailing comma, a missing bracket, text after the
  // end, a value that is no string or is absent. The one text without a raw literal contains a
  // real tab, which JSON forbids unescaped inside a string.
  for (const char* broken : {R"(["a",])", R"(["a")", R"(["a"]x)", "[\"a\tb\"]", R"([{"key":"k","value":"v"},])",
                             R"([{"key":"k","value":1}])", R"([{"key":"k"}])"}) {
    SCOPED_TRACE(broken);
    schema::DbNode row;
    row.iconsJson = QString(broken);
    row.attributesJson = QString(broken);
    EXPECT_THROW(MapNode::fromRow(row), FormatException);
  }
}

TEST(MapDocumentRows, AnUndecodableJsonColumnFailsTheWholeLoad) {
  // Pairs the column name expected in the message with a pointer to the member, so that one loop
  // can break the columns one at a time.
  const std::vector<std::pair<const char*, std::optional<QString> schema::DbNode::*>> columns{
      {"style_json", &schema::DbNode::styleJson},       {"icons_json", &schema::DbNode::iconsJson},
      {"tags_json", &schema::DbNode::tagsJson},         {"attributes_json", &schema::DbNode::attributesJson},
      {"edge_style_json", &schema::DbNode::edgeStyleJson}, {"cloud_json", &schema::DbNode::cloudJson},
      {"task_json", &schema::DbNode::taskJson},         {"summary_of_json", &schema::DbNode::summaryOfJson},
  };
  for (const auto& [name, column] : columns) {
    // Eight columns with four texts give 32 pairs. The skip below drops the object text for the
    // four object columns, which leaves 28 loads that must fail.
    for (const char* bad : {"{not json", R"({"a":1})", "[1]", R"("text")"}) {
      MapDocumentRows rows;
      // A readable row goes first, so a load that merely skipped the broken second row would
      // return normally and be caught.
      rows.nodes.append(schema::DbNode{});
      schema::DbNode broken;
      broken.*column = QString(bad);
      rows.nodes.append(broken);
      // A list column given an object, or an object column given a list, is the wrong shape too;
      // an object column that happens to get an object with unknown members is fine.
      const bool objectColumn = std::string(name).ends_with("style_json") || std::string(name) == "cloud_json" ||
                                std::string(name) == "task_json";
      if (objectColumn && std::string(bad) == R"({"a":1})") continue;
      SCOPED_TRACE(std::string(name) + " = " + bad);
      try {
        MapDocument::fromRows(rows);
        ADD_FAILURE() << "the load should fail";
      } catch (const FormatException& error) {
        // The name must open the message, which also tells style_json apart from edge_style_json.
        EXPECT_TRUE(error.message().startsWith(QLatin1String(name))) << error.message().toStdString();
      }
    }
  }
  MapDocumentRows rows;
  // The map's own row is held to the same rule: an option of the wrong type is an error and does
  // not fall back to its default.
  rows.map.propertiesJson = R"({"showNoteIcons":"no"})";
  EXPECT_THROW(MapDocument::fromRows(rows), FormatException);
}

TEST(MapDocumentModel, CopiesQueriesAndEmpty) {
  const MapNode node = fullNode();
  MapNodeChanges changes;
  changes.clearPosition = true;
  // Clearing wins over a coordinate given in the same changes: the 5 is dropped and the manual
  // mark goes with it.
  changes.positionX = 5;
  const MapNode cleared = node.copyWith(changes);
  EXPECT_FALSE(cleared.positionX || cleared.positionY);
  EXPECT_FALSE(cleared.positionManual);
  MapNodeChanges moveX;
  // Moving along one axis keeps the other, here -40, and leaves the node manually placed.
  moveX.positionX = 5;
  const MapNode moved = node.copyWith(moveX);
  EXPECT_EQ(moved.positionX, 5);
  EXPECT_EQ(moved.positionY, node.positionY);
  EXPECT_TRUE(moved.positionManual);

  EXPECT_EQ(node.attributeValue("owner"), QString("me"));
  // Attribute keys match exactly, with neither case folding nor trimming.
  EXPECT_EQ(node.attributeValue("Owner"), std::nullopt);
  EXPECT_EQ(node.attributeValue(" owner"), std::nullopt);

  const MapDocument document = fullDocument();
  EXPECT_TRUE(document.nodesOnSheet("s2").isEmpty());
  // The result is a list of its own; emptying it must not touch the document's two nodes.
  QList<MapNode> onSheet = document.nodesOnSheet("s1");
  onSheet.clear();
  EXPECT_EQ(document.nodes.size(), 2);
  EXPECT_EQ(document.relationsOnSheet("s1").size(), 1);
  // The given list replaces the old one instead of being added to it: one node in, one node left
  // of two.
  const MapDocument copy = document.copyWith({node});
  EXPECT_EQ(copy.nodes.size(), 1);
  EXPECT_EQ(copy.sheets, document.sheets);
  EXPECT_EQ(copy.title, document.title);

  const MapDocument empty = MapDocument::empty("m9");
  EXPECT_EQ(empty.id, "m9");
  // The creation time is the epoch and not the current time, so an empty map is the same whenever
  // it is made.
  EXPECT_EQ(empty.createdAt.toMSecsSinceEpoch(), 0);
  EXPECT_FALSE(empty.lastOpened);
  EXPECT_TRUE(empty.sheets.isEmpty() && empty.nodes.isEmpty());
}

// A map of few sheets is scanned and one of many looked up by id: in both, each node whose sheet
// is one of the map's ends up holding that sheet's own string, and any other keeps its id.
TEST(MapDocumentModel, NodesShareTheStringOfTheSheetTheyName) {
  // The two counts cover both ways only while the switch from scanning to lookup lies between 3
  // and 40.
  for (const int sheetCount : {3, 40}) {
    QList<MapSheet> sheets;
    for (int i = 0; i < sheetCount; ++i) {
      MapSheet sheet;
      sheet.id = QStringLiteral("sheet-%1").arg(i);
      sheets.append(sheet);
    }
    const SheetIdSharing sharing(sheets);
    for (int i = 0; i < sheetCount; ++i) {
      MapNode node;
      const QString& id = sheets[i].id;
      node.sheetId = QString(id.constData(), id.size()); // a copy of its own, as a read row holds
      // QString shares its buffer on plain assignment, which would make the check after share pass
      // without share doing anything. This makes sure that the two strings start out apart.
      ASSERT_NE(node.sheetId.constData(), id.constData());
      sharing.share(node);
      // Compares addresses, not characters: equal pointers mean one shared buffer.
      EXPECT_EQ(node.sheetId.constData(), id.constData()) << sheetCount << " sheets, sheet " << i;
    }
    MapNode stray;
    stray.sheetId = QStringLiteral("sheet-elsewhere");
    sharing.share(stray);
    EXPECT_EQ(stray.sheetId, QStringLiteral("sheet-elsewhere"));
  }
}

TEST(MapDisplayOptions, MembersDefaultIndividually) {
  const MapDisplayOptions options = MapDisplayOptions::fromJson(Json::parse(R"({"showNoteIcons":false})"));
  MapDisplayOptions expected;
  expected.showNoteIcons = false;
  EXPECT_EQ(options, expected);
  // All six options are written, including those still at their defaults.
  EXPECT_EQ(options.toJson().size(), 6u);
  EXPECT_EQ(MapDisplayOptions::fromJson(options.toJson()), options);
  EXPECT_EQ(options.withEdgeColors({"#111111"}).edgeColorConfiguration, QStringList{"#111111"});
  // Even an empty colour list yields a copy that carries the other options along.
  EXPECT_FALSE(options.withEdgeColors({}).showNoteIcons);
  EXPECT_THROW(MapDisplayOptions::fromJson(Json::parse(R"({"edgeColorConfiguration":[1]})")), FormatException);
}

TEST(NodeJsonColumns, NestingDeeperThan256LevelsIsAFormatError) {
  // The limit itself is still accepted: 256 open brackets parse.
  const QString nested256 = QString(256, QLatin1Char('[')) + QString(256, QLatin1Char(']'));
  EXPECT_NO_THROW(parseJsonText(nested256, "column"));
  schema::DbNode row;
  row.id = "n";
  row.mapId = "m";
  row.sheetId = "s";
  // Far past the limit, a stored column must be refused like other undecodable text, with an
  // exception and not by running out of stack.
  row.tagsJson = QString(100000, QLatin1Char('[')) + QString(100000, QLatin1Char(']'));
  EXPECT_THROW(MapNode::fromRow(row), FormatException);
  // A number beyond a double is nlohmann's out_of_range, still a FormatException.
  EXPECT_THROW(parseJsonText("[1e99999]", "column"), FormatException);
  // Brackets inside texts are no nesting.
  EXPECT_NO_THROW(parseJsonText("[\"" + QString(1000, QLatin1Char('[')) + "\"]", "column"));
}

} // namespace
} // namespace corvane
