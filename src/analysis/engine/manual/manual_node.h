#pragma once

#include "analysis/engine/merge/analysed_tree.h"
#include "analysis/engine/setup/analysis_lens.h"
#include "model/map_document.h"

#include <QString>

#include <variant>

namespace corvane {

class AppDatabase;

// The node of a manual expansion as the map holds it now, with the analysed tree of its sheet.
struct ManualNode {
  int level = 0;  // the number of its analysed ancestors
  MapDocument document;
  MapNode node;
  AnalysedTree tree;
};

// "A <kind> is the last level of this lens: there is nothing beneath it to find."
QString lastLevelRefusal(const QString& kind);

// The node if it can be extended under the lens, else the sentence that says why not. Errors of
// the store itself are thrown.
std::variant<ManualNode, QString> checkManualNode(AppDatabase& database, const LensInfo& lens, const QString& mapId,
                                                  const QString& nodeId, const QString& sheetId);

} // namespace corvane
