/*
 * Gives nodes their branch colours in three steps: parse the usable colour texts, group the nodes
 * by parent, then walk down from each child of the root with that child's colour. Grouping first
 * means a parent may come after its children in the flat list. The palette is a separate fixed
 * list that the walk does not read.
 */
#include "editor/screen/branch_colours.h"

#include "view/paint/hex_color.h"

namespace corvane {

const QStringList& branchPalette() {
  static const QStringList palette{QStringLiteral("#D32F2F"), QStringLiteral("#1976D2"), QStringLiteral("#2E7D32"),
                                   QStringLiteral("#F57C00"), QStringLiteral("#7B1FA2"), QStringLiteral("#00838F"),
                                   QStringLiteral("#C2185B"), QStringLiteral("#5D4037"), QStringLiteral("#0288D1"),
                                   QStringLiteral("#689F38"), QStringLiteral("#E64A19"), QStringLiteral("#512DA8")};
  return palette;
}

QHash<QString, QColor> branchColours(const QList<MapNode>& sheetNodes, const QStringList& edgeColours,
                                     const QString& rootId) {
  QList<QColor> colours;
  for (const QString& text : edgeColours) {
    if (const auto colour = parseHexColor(text)) colours.append(*colour);
  }
  QHash<QString, QColor> result;
  if (colours.isEmpty()) return result;

  QHash<QString, QStringList> children;
  for (const MapNode& node : sheetNodes) {
    if (node.parentId && node.nodeType != NodeType::floating) children[*node.parentId].append(node.id);
  }
  const QStringList mainBranches = children.value(rootId);
  for (qsizetype i = 0; i < mainBranches.size(); ++i) {
    // Only texts that parsed take a turn: with three texts of which one fails, branches 0, 1 and 2
    // get colours 0, 1 and 0. The early return above keeps the divisor from being zero.
    const QColor colour = colours[i % colours.size()];
    QStringList pending{mainBranches[i]};
    while (!pending.isEmpty()) {
      const QString id = pending.takeLast();
      // A parent loop in bad data must not spin forever.
      if (result.contains(id) || id == rootId) continue;
      result.insert(id, colour);
      pending.append(children.value(id));
    }
  }
  return result;
}

} // namespace corvane
