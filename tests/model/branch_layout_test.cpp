#include "fixed_size_measurer.h"
#include "sheet_node.h"
#include "model/branch_layout.h"
#include "model/unpositioned_placement.h"

#include <gtest/gtest.h>

#include <random>

namespace corvane {
namespace {

using test::fixedSizeMeasurer;
using test::sheetNode;

// A sheet of stored points in a scrambled list: random parents, points and sizes that are not
// whole numbers (so a shift into the margin rounds), folds, floating nodes (some open with
// children), analysed parents, sides, and now and then a node without a point, an orphan or an
// id given twice.
QList<MapNode> storedSheet(std::mt19937& random, QHash<QString, QSizeF>& sizes) {
  const int count = 30 + int(random() % 50);
  const bool oneUnplaced = random() % 4 == 0;
  QList<MapNode> nodes{sheetNode("root")};
  for (int i = 1; i < count; ++i) {
    const QString id = QString("n%1").arg(i);
    const int parent = int(random() % unsigned(i));
    MapNode next = sheetNode(id, parent == 0 ? QString("root") : QString("n%1").arg(parent));
    if (random() % 25 == 0) next.parentId = QString("ghost");
    next.positionX = double(int(random() % 9000)) / 7.0 - 600;
    next.positionY = double(int(random() % 20000)) / 9.0 - 1100;
    next.collapsed = random() % 16 == 0;
    next.positionManual = random() % 5 == 0;
    if (random() % 20 == 0) {
      next.nodeType = NodeType::floating;
      next.collapsed = random() % 3 != 0;
    }
    if (random() % 7 == 0) next.attributes.append({"cvx.analysisKey", id});
    if (random() % 2 == 0) next.positionSide = PositionSide::topOrLeft;
    sizes.insert(id, QSizeF(60 + double(random() % 1200) / 9.0, 30 + double(random() % 400) / 11.0));
    nodes.append(next);
  }
  if (oneUnplaced) {
    MapNode& unplaced = nodes[1 + int(random() % unsigned(count - 1))];
    unplaced.positionX.reset();
    unplaced.positionY.reset();
  }
  if (random() % 15 == 0) nodes[1 + int(random() % unsigned(count - 1))].id = nodes[count - 1].id;
  std::shuffle(nodes.begin() + 1, nodes.end(), random);
  return nodes;
}

// Every descendant of the parent by parent id, as a realign of it targets them.
QList<int> descendants(const QList<MapNode>& nodes, const QString& parentId) {
  QHash<QString, QList<int>> children;
  for (int i = 0; i < nodes.size(); ++i)
    if (nodes[i].parentId && nodes[i].id != "root") children[*nodes[i].parentId].append(i);
  QList<int> found;
  QSet<QString> seen{parentId};
  QList<QString> pending{parentId};
  while (!pending.isEmpty()) {
    for (const int child : children.value(pending.takeLast())) {
      if (seen.contains(nodes[child].id)) continue;
      seen.insert(nodes[child].id);
      found.append(child);
      pending.append(nodes[child].id);
    }
  }
  return found;
}

// Where the branch is laid out alone it gets exactly the places the whole sheet's layout gives it,
// bit for bit, followers below folded nodes included; where the sheet does not allow that it is
// declined, and it is taken often enough for the comparison to mean something.
TEST(BranchLayout, PlacesTheBranchExactlyWhereTheWholeSheetsLayoutDoesOrDeclines) {
  std::mt19937 random(18);
  int taken = 0;
  int declined = 0;
  for (int round = 0; round < 300; ++round) {
    QHash<QString, QSizeF> sizes;
    const QList<MapNode> nodes = storedSheet(random, sizes);
    NodeMeasurer measurer = fixedSizeMeasurer(nodes, "root", sizes);
    for (int pick = 0; pick < 6; ++pick) {
      const MapNode& parent = nodes[1 + int(random() % unsigned(nodes.size() - 1))];
      const QList<int> branch = descendants(nodes, parent.id);
      if (branch.isEmpty()) continue;
      const auto alone = layoutBranchOfStoredSheet(nodes, parent.id, branch, "root", measurer);
      if (!alone) {
        ++declined;
        continue;
      }
      ++taken;
      QList<QString> ids;
      for (const int index : branch) ids.append(nodes[index].id);
      const QHash<QString, MapNode> whole = layoutMovedSubtree(nodes, ids, "root", measurer);
      ASSERT_EQ(alone->size(), size_t(branch.size()));
      for (qsizetype k = 0; k < branch.size(); ++k) {
        const MapNode& node = nodes[branch[k]];
        const MapNode expected = whole.value(node.id, node);
        const std::optional<QPointF>& got = (*alone)[size_t(k)];
        SCOPED_TRACE(QString("round %1, parent %2, node %3").arg(round).arg(parent.id, node.id).toStdString());
        EXPECT_EQ(got ? std::optional(got->x()) : node.positionX, expected.positionX);
        EXPECT_EQ(got ? std::optional(got->y()) : node.positionY, expected.positionY);
      }
    }
  }
  EXPECT_GT(taken, 150);
  EXPECT_GT(declined, 100);
}

TEST(BranchLayout, DeclinesWhereTheWholeSheetMustBeLaidOut) {
  const auto at = [](MapNode node, double x, double y) {
    node.positionX = x;
    node.positionY = y;
    return node;
  };
  const QList<MapNode> sheet{sheetNode("root"), at(sheetNode("a", "root"), 200, 0), at(sheetNode("a1", "a"), 400, 10),
                             at(sheetNode("b", "root"), -200, 0)};
  NodeMeasurer measurer = fixedSizeMeasurer(sheet, "root", {});
  ASSERT_TRUE(layoutBranchOfStoredSheet(sheet, "a", {2}, "root", measurer));

  QList<MapNode> unplaced = sheet;
  unplaced[3].positionY.reset();
  MapNode folded = sheet[1];
  folded.collapsed = true;
  QList<MapNode> twice = sheet;
  twice[3].id = "a1";
  MapNode openFloating = at(sheetNode("f"), 900, 900);
  openFloating.nodeType = NodeType::floating;
  const struct {
    const char* why;
    QList<MapNode> nodes;
    QString parent;
  } cases[] = {
      {"a node elsewhere without a point", unplaced, "a"},
      {"a folded parent", {sheet[0], folded, sheet[2], sheet[3]}, "a"},
      {"an id given twice", twice, "a"},
      {"an open floating node with children", sheet + QList{openFloating, at(sheetNode("f1", "f"), 1000, 900)}, "a"},
      {"the root's own branch", sheet, "root"},
      {"a parent outside the root's reach", {sheet[0], at(sheetNode("a", "ghost"), 200, 0), sheet[2], sheet[3]}, "a"},
  };
  for (const auto& which : cases) {
    SCOPED_TRACE(which.why);
    EXPECT_FALSE(layoutBranchOfStoredSheet(which.nodes, which.parent, {2}, "root", measurer));
  }
}

} // namespace
} // namespace corvane
