/*
 * Joins documents that hold one sheet each back into one map. The documents are put in display
 * order, their rows are appended to a copy of the first one, and the links between nodes are
 * repaired last, when the ids of all sheets are known.
 */
#include "interchange/backup_sheets.h"

#include "interchange/freeplane/freeplane_values.h"
#include "model/node_links.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace corvane {

MapDocument mergeBackupSheets(const QList<ImportedDocument>& sheets) {
  if (sheets.isEmpty()) return {};
  // Sorting pointers avoids copying whole documents; they point into `sheets`, which is not
  // changed here. Sheets with equal display order keep the order of the input.
  std::vector<const ImportedDocument*> ordered;
  for (const ImportedDocument& sheet : sheets) ordered.push_back(&sheet);
  std::stable_sort(ordered.begin(), ordered.end(), [](const ImportedDocument* a, const ImportedDocument* b) {
    return a->document.sheets.value(0).displayOrder < b->document.sheets.value(0).displayOrder;
  });

  MapDocument merged = ordered.front()->document;
  // The copy already contains the first document's rows, which the loop below adds again; without
  // clearing them they would appear twice.
  merged.sheets.clear();
  merged.nodes.clear();
  merged.relations.clear();
  merged.namedStyles.clear();
  merged.boundaries.clear();
  QHash<QString, QString> fileIds;
  QSet<QString> styleNames;
  for (const ImportedDocument* sheet : ordered) {
    const MapDocument& document = sheet->document;
    merged.sheets += document.sheets;
    merged.nodes += document.nodes;
    merged.relations += document.relations;
    merged.boundaries += document.boundaries;
    for (const NamedStyle& style : document.namedStyles) {
      // The first sheet in display order that has a style of this name decides what it looks like.
      if (styleNames.contains(style.name)) continue;
      styleNames.insert(style.name);
      merged.namedStyles.append(style);
    }
    for (auto it = sheet->fileIds.constBegin(); it != sheet->fileIds.constEnd(); ++it) fileIds.insert(it.key(), it.value());
  }

  QSet<QString> nodeIds;
  for (const MapNode& node : merged.nodes) nodeIds.insert(node.id);
  for (MapNode& node : merged.nodes) {
    const auto target = node.link ? parseNodeLink(*node.link) : std::nullopt;
    // Links to a node of the merged map are already right. The others name an id from before the
    // import: its file form is looked up among the ids of all the files, and the link is rewritten
    // to the id the node has now. A target found in no file leaves the link unchanged.
    if (!target || nodeIds.contains(*target)) continue;
    if (const auto it = fileIds.constFind(freeplaneNodeId(*target)); it != fileIds.constEnd()) node.link = QStringLiteral("node:") + *it;
  }
  return merged;
}

} // namespace corvane
