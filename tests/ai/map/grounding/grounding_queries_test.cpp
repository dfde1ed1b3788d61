/*
 * Checks which texts are taken from a map as grounding queries, and with what weight, for a single
 * node and for a whole map. Blank texts are skipped and the others trimmed, and the order of the
 * result matters in each comparison.
 */
#include "ai/map/grounding/grounding_queries.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

MapNode node(const char* id, const char* text, std::optional<QString> parent, const char* sheet = "s1") {
  MapNode made;
  made.id = QString::fromUtf8(id);
  made.text = QString::fromUtf8(text);
  made.parentId = std::move(parent);
  made.sheetId = QString::fromUtf8(sheet);
  return made;
}

TEST(NodeGroundingQueriesTest, WeighsTheNodeItsParentAndFurtherAncestorsByPosition) {
  // Weights go by distance: the node 1.0, its parent 0.5, anything higher 0.25. The blank parent
  // "b" gives no query but keeps its place, so "Physics" gets 0.25 and does not move up to 0.5.
  const QList<MapNode> nodes{node("r", "Science", std::nullopt), node("a", " Physics ", "r"), node("b", "  ", "a"),
                             node("c", "Quantum codes", "b")};
  const QList<WeightedText> expected{{"Quantum codes", 1.0}, {"Physics", 0.25}, {"Science", 0.25}};
  EXPECT_EQ(nodeGroundingQueries(nodes[3], nodes), expected);
  EXPECT_EQ(nodeGroundingQueries(nodes[1], nodes), (QList<WeightedText>{{"Physics", 1.0}, {"Science", 0.5}}));
  // A node outside the list stands alone.
  EXPECT_EQ(nodeGroundingQueries(node("x", "Alone", "r"), nodes), (QList<WeightedText>{{"Alone", 1.0}}));
}

TEST(NodeGroundingQueriesTest, ParentIdsInACycleEndTheWalk) {
  const QList<MapNode> nodes{node("r", "Root", std::nullopt), node("a", "A", "b"), node("b", "B", "a")};
  // The walk goes from "a" to "b" and stops on meeting "a" again, so neither text comes twice.
  EXPECT_EQ(nodeGroundingQueries(nodes[1], nodes), (QList<WeightedText>{{"A", 1.0}, {"B", 0.5}}));
}

TEST(MapGroundingQueriesTest, TakesTheTitleAndEachSheetsRoot) {
  MapDocument map;
  map.title = QStringLiteral(" Quantum map ");
  map.sheets = {MapSheet{.id = "s1", .title = "One", .rootNodeId = "r1"}, MapSheet{.id = "s2", .title = "Two", .rootNodeId = "r2"},
                MapSheet{.id = "s3", .title = "Three", .rootNodeId = "r3"}};
  // The nodes are listed out of sheet order on purpose: "Qubits" must still come before "Codes".
  map.nodes = {node("r2", "Codes", std::nullopt, "s2"), node("r1", "Qubits", std::nullopt, "s1"), node("r3", " ", std::nullopt, "s3"),
               node("c", "Child", "r1")};
  EXPECT_EQ(mapGroundingQueries(map), (QList<WeightedText>{{"Quantum map", 1.0}, {"Qubits", 1.0}, {"Codes", 1.0}}));
  map.title.clear();
  EXPECT_EQ(mapGroundingQueries(map).first(), (WeightedText{"Qubits", 1.0}));
}

} // namespace
} // namespace corvane
