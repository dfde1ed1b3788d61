/*
 * Decides whether a node can be extended and gathers what that takes: the map's document, the
 * node, its analysed tree and its level. The checks go from map to sheet to node to analysis key
 * to level, and the first that fails returns its sentence instead.
 */
#include "analysis/engine/manual/manual_node.h"

#include "analysis/engine/manual/manual_answers.h"
#include "storage/store/app_database.h"
#include "view/canvas/analysis_marks.h"

namespace corvane {

QString lastLevelRefusal(const QString& kind) {
  return QStringLiteral("A ") + kind + QStringLiteral(" is the last level of this lens: there is nothing beneath it to find.");
}

std::variant<ManualNode, QString> checkManualNode(AppDatabase& database, const LensInfo& lens, const QString& mapId,
                                                  const QString& nodeId, const QString& sheetId) {
  if (database.connection().selectRows(QStringLiteral("SELECT 1 FROM maps WHERE id = ?"), {mapId}).isEmpty())
    return manual_text::nodeGone;
  ManualNode found;
  found.document = database.loadMapDocument(mapId);
  const MapSheet* sheet = nullptr;
  for (const MapSheet& candidate : found.document.sheets)
    if (candidate.id == sheetId) sheet = &candidate;
  if (!sheet) return manual_text::nodeGone;
  const QList<MapNode> nodes = found.document.nodesOnSheet(sheetId);
  const MapNode* node = nullptr;
  for (const MapNode& candidate : nodes)
    if (candidate.id == nodeId) node = &candidate;
  if (!node) return manual_text::nodeGone;
  if (!analysisKeyOf(*node)) return manual_text::notAnalysed;
  // Copied, because the list it points into ends with this function.
  found.node = *node;
  found.tree = buildAnalysedTree(nodes, lens, sheet->rootNodeId, sheetId);
  found.level = int(analysedAncestors(found.tree, nodeId).size());
  const int lastLevel = int(lens.levelKinds.size()) - 1;
  // With four level kinds lastLevel is 3: level 2 passes, while level 3 or deeper is refused with
  // the kind at index 3.
  if (found.level >= lastLevel) return lastLevelRefusal(lens.levelKinds.value(lastLevel));
  return found;
}

} // namespace corvane
