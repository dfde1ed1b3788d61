#include "ai/map/grounding/grounding_queries.h"

#include "model/sheet_tree.h"

#include <QSet>

namespace corvane {
namespace {

double weightAt(int position) { return position == 0 ? 1.0 : position == 1 ? 0.5 : 0.25; }

// The sheet's root: the node without a parent in the list, else the first node.
QString rootIdOf(const QList<MapNode>& nodes) {
  for (const MapNode& node : nodes) {
    if (!node.parentId) return node.id;
  }
  return nodes.isEmpty() ? QString() : nodes.first().id;
}

} // namespace

QList<WeightedText> nodeGroundingQueries(const MapNode& node, const QList<MapNode>& sheetNodes) {
  QList<WeightedText> texts;
  const auto add = [&](const QString& text, int position) {
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty()) texts.append({trimmed, weightAt(position)});
  };
  add(node.text, 0);
  const SheetTree tree(sheetNodes, rootIdOf(sheetNodes));
  const int index = tree.indexOf(node.id);
  if (index < 0) return texts;
  int position = 1;
  // The tree's walk stops at the root and at a missing parent; a cycle of parent ids back to the
  // node itself ends here, so no text is taken twice.
  QSet<int> passed{index};
  tree.forEachAncestor(index, [&](int ancestor) {
    if (passed.contains(ancestor)) return false;
    passed.insert(ancestor);
    add(sheetNodes[ancestor].text, position++);
    return true;
  });
  return texts;
}

QList<WeightedText> mapGroundingQueries(const MapDocument& map) {
  QList<WeightedText> texts;
  if (!map.title.trimmed().isEmpty()) texts.append({map.title.trimmed(), 1.0});
  for (const MapSheet& sheet : map.sheets) {
    for (const MapNode& node : map.nodes) {
      if (node.id != sheet.rootNodeId || node.sheetId != sheet.id) continue;
      if (!node.text.trimmed().isEmpty()) texts.append({node.text.trimmed(), 1.0});
      break;
    }
  }
  return texts;
}

} // namespace corvane
