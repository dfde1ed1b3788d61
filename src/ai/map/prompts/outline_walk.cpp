/*
 * Reports a map's sheets and their nodes to a visitor without recursion. One pass over the nodes
 * builds an index for each sheet, by id and by parent; the walk then starts at a sheet's root and
 * works through a stack of node positions and depths.
 */
#include "ai/map/prompts/outline_walk.h"

#include <QHash>

#include <algorithm>
#include <utility>
#include <vector>

namespace corvane {

namespace {

// The nodes of one sheet: by id and, once, the children of each parent id in document order.
struct SheetIndex {
  QHash<QString, qsizetype> byId;
  QHash<QString, std::vector<qsizetype>> children;
};

QHash<QString, SheetIndex> indexBySheet(const MapDocument& map) {
  QHash<QString, SheetIndex> sheets;
  for (const MapSheet& sheet : map.sheets) sheets.insert(sheet.id, {});
  for (qsizetype i = 0; i < map.nodes.size(); ++i) {
    const MapNode& node = map.nodes[i];
    auto sheet = sheets.find(node.sheetId);
    // A node whose sheet id matches no sheet stays out of the index, so the walk cannot reach it.
    if (sheet == sheets.end()) continue;
    sheet->byId.insert(node.id, i);
    if (node.parentId) sheet->children[*node.parentId].push_back(i);
  }
  return sheets;
}

} // namespace

void walkOutline(const MapDocument& map, const OutlineVisitor& visitor) {
  const QHash<QString, SheetIndex> sheets = indexBySheet(map);
  std::vector<bool> visited(size_t(map.nodes.size()), false);
  std::vector<std::pair<qsizetype, int>> stack;
  for (const MapSheet& sheet : map.sheets) {
    if (visitor.sheet) visitor.sheet(sheet);
    // The lookup in the const hash returns a copy, which this reference keeps alive; its hashes
    // share their data.
    const SheetIndex& index = sheets[sheet.id];
    const auto root = index.byId.constFind(sheet.rootNodeId);
    if (root == index.byId.cend()) continue;
    stack.push_back({*root, 0});
    while (!stack.empty()) {
      const auto [at, depth] = stack.back();
      stack.pop_back();
      if (visited[size_t(at)]) continue;
      visited[size_t(at)] = true;
      const MapNode& node = map.nodes[at];
      visitor.node(node, depth);
      if (node.collapsed) continue;
      const auto children = index.children.constFind(node.id);
      if (children == index.children.cend()) continue;
      // Pushed last to first, so the first child is popped first and its subtree comes before the
      // next child.
      for (auto child = children->rbegin(); child != children->rend(); ++child) stack.push_back({*child, depth + 1});
    }
  }
}

} // namespace corvane
