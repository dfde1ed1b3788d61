/*
 * Checks the built-in map templates, the layout of their nodes and the making of a blank map. Each
 * template's builder makes a complete document with one sheet, whose nodes come root first and
 * link to their parents by id. The helpers find templates and nodes by id or text, so the tests
 * can check the tree without knowing the generated ids. Positions are missing from a built
 * document and are added in a separate layout step.
 */
#include "app/home/map_templates.h"
#include "model/unpositioned_placement.h"

#include <QSet>

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Returns a reference into the list given by mapTemplates(), so that list has to outlive the call.
// An unknown id throws, which gtest reports as a failure of the test.
const MapTemplate& templateWithId(const QString& id) {
  for (const MapTemplate& mapTemplate : mapTemplates()) {
    if (mapTemplate.id == id) return mapTemplate;
  }
  throw std::runtime_error("no such template");
}

// Gives the direct children only, in the order they have in the document. The root has no parent
// id and so matches nothing.
QStringList childTexts(const MapDocument& document, const QString& parentId) {
  QStringList texts;
  for (const MapNode& node : document.nodes) {
    if (node.parentId == parentId) texts << node.text;
  }
  return texts;
}

// Returns the first match. In the decision template "Pros" occurs twice, and this finds the one
// under Option A.
const MapNode& nodeWithText(const MapDocument& document, const QString& text) {
  for (const MapNode& node : document.nodes) {
    if (node.text == text) return node;
  }
  throw std::runtime_error("no such node");
}

TEST(MapTemplates, FourTemplatesWithTheirTitlesAndNodeCounts) {
  struct Case {
    const char* id;
    const char* mapTitle;
    int nodes;
  };
  // The rows are in the order the templates are listed, because the loop compares by index.
  const Case cases[] = {{"study", "Topic", 8}, {"tour", "How Corvane works", 12}, {"reading", "Book / paper", 8},
                        {"decision", "Decision", 13}};
  // Has to stop the test on failure, since the loop below indexes four entries.
  ASSERT_EQ(mapTemplates().size(), 4);
  for (qsizetype i = 0; i < 4; ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(mapTemplates()[i].id, c.id);
    const MapDocument document = mapTemplates()[i].builder();
    EXPECT_EQ(document.title, c.mapTitle);
    EXPECT_EQ(document.sourceFormat, SourceFormat::native);
    EXPECT_FALSE(document.lastOpened);
    ASSERT_EQ(document.sheets.size(), 1);
    EXPECT_EQ(document.sheets[0].title, c.mapTitle);
    EXPECT_EQ(document.sheets[0].displayOrder, 0);
    ASSERT_EQ(document.nodes.size(), c.nodes) << c.id;
    const MapNode& root = document.nodes.first();
    // The root is the first node and the one the sheet points to.
    EXPECT_EQ(root.id, document.sheets[0].rootNodeId);
    EXPECT_EQ(root.text, c.mapTitle);
    EXPECT_FALSE(root.parentId);
    for (const MapNode& node : document.nodes) {
      EXPECT_EQ(node.mapId, document.id);
      EXPECT_EQ(node.sheetId, document.sheets[0].id);
      // The builder leaves positions unset, so the layout step knows it has to place the nodes.
      EXPECT_FALSE(node.hasPosition());
      EXPECT_EQ(node.createdAt, document.createdAt) << "one now for every time";
    }
  }
}

TEST(MapTemplates, DecisionTreeIsDepthFirstInOutlineOrder) {
  const MapDocument document = templateWithId("decision").builder();
  const QString rootId = document.nodes.first().id;
  EXPECT_EQ(childTexts(document, rootId),
            QStringList({"Goal", "Constraints", "Options", "Trade-offs", "Decision", "Next steps"}));
  const QString optionsId = nodeWithText(document, "Options").id;
  EXPECT_EQ(childTexts(document, optionsId), QStringList({"Option A", "Option B"}));
  for (const char* option : {"Option A", "Option B"}) {
    EXPECT_EQ(childTexts(document, nodeWithText(document, option).id), QStringList({"Pros", "Cons"}));
  }
  QStringList order;
  for (const MapNode& node : document.nodes) order << node.text;
  // Indexes 0 to 2 are the root, Goal and Constraints. The seven from 3 show each option followed
  // by its own children before the next option starts.
  EXPECT_EQ(order.mid(3, 7), QStringList({"Options", "Option A", "Pros", "Cons", "Option B", "Pros", "Cons"}));
}

TEST(MapTemplates, NotesAreOneParagraphAndNodesWithoutOneHaveNone) {
  const MapDocument study = templateWithId("study").builder();
  EXPECT_EQ(study.nodes.first().noteHtml,
            "<p>Rename this to whatever you are studying, then ask this node a question to get started.</p>");
  // A node without a note has no value at all, not an empty paragraph.
  EXPECT_FALSE(nodeWithText(study, "Concept 1").noteHtml);
  EXPECT_EQ(nodeWithText(study, "Sources").noteHtml, QString::fromUtf8("<p>Where this came from — lectures, papers, links.</p>"));
  EXPECT_FALSE(nodeWithText(templateWithId("tour").builder(), "Every node is an AI context").noteHtml);
  EXPECT_FALSE(nodeWithText(templateWithId("decision").builder(), "Pros").noteHtml);
}

TEST(MapTemplates, EveryUseHasNewIds) {
  const MapDocument first = templateWithId("tour").builder();
  const MapDocument second = templateWithId("tour").builder();
  QSet<QString> ids{first.id, first.sheets[0].id};
  for (const MapNode& node : first.nodes) ids.insert(node.id);
  // One map, one sheet and twelve nodes make 14. A repeated id would collapse in the set and give
  // fewer.
  EXPECT_EQ(ids.size(), 14);
  EXPECT_FALSE(ids.contains(second.id));
  EXPECT_FALSE(ids.contains(second.sheets[0].id));
  // Two maps made from one template can then be stored side by side without their ids colliding.
  for (const MapNode& node : second.nodes) EXPECT_FALSE(ids.contains(node.id));
}

TEST(MapTemplates, LayoutPlacesEveryNodeButTheRoot) {
  for (const MapTemplate& mapTemplate : mapTemplates()) {
    NodeMeasurer measurer;
    const MapDocument placed = placeUnpositionedDocumentNodes(mapTemplate.builder(), measurer);
    // The root stays without a position after layout, so the loop below starts at index 1.
    EXPECT_FALSE(placed.nodes.first().hasPosition()) << mapTemplate.id.toStdString();
    for (qsizetype i = 1; i < placed.nodes.size(); ++i) {
      EXPECT_TRUE(placed.nodes[i].hasPosition()) << mapTemplate.id.toStdString() << " " << placed.nodes[i].text.toStdString();
    }
  }
}

// A name is trimmed at both ends, and one with nothing left gives no value, so a caller can tell
// it from a usable name. The accepted name then becomes both the sheet title and the text of the
// single root node.
TEST(NewMap, NamesAreTrimmedAndEmptyNamesRefused) {
  EXPECT_EQ(trimmedMapName("  Plan \t"), "Plan");
  EXPECT_FALSE(trimmedMapName("   "));
  EXPECT_FALSE(trimmedMapName(""));
  const MapDocument document = newMapDocument("Plan");
  ASSERT_EQ(document.nodes.size(), 1);
  EXPECT_EQ(document.sheets[0].title, "Plan");
  EXPECT_EQ(document.nodes[0].text, "Plan");
  EXPECT_FALSE(document.nodes[0].noteHtml);
  EXPECT_EQ(document.displayOptions, MapDisplayOptions());
}

} // namespace
} // namespace corvane
