#pragma once

#include "analysis/runs/journal/run_readings.h"
#include "analysis/runs/revert/revert_attributes.h"
#include "model/node_attribute.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane {

class AppDatabase;
class CurrentAnalysis;

// Why a revert keeps a node its run added: the user changed it, or it holds a node that stays.
enum class RevertKeepReason { edited, holdsKept };

// An attribute list a revert writes, beside the list the node had when the revert was planned
// (so that the write can keep what the user changed in between).
struct RevertAttributeRewrite {
  NodeAttributeList newList;
  NodeAttributeList plannedList;
  bool operator==(const RevertAttributeRewrite&) const = default;
};

// Node column name (parent_id, node_text, detail_html, style_json, icons_json, tags_json) to the
// value a revert writes back; none writes NULL.
using RevertColumns = QMap<QString, std::optional<QString>>;

// What reverting one run does to its map. The maps are keyed by map node id.
struct RevertPlan {
  QString runId;
  QString mapId;
  // The last segment of the run's project folder path.
  QString name;
  // Nodes removed with their whole branch, in order; no root lies in another root's branch.
  QStringList removalRoots;
  // The nodes those removals take out.
  int removedCount = 0;
  // Nodes the run added that stay, as ordinary nodes of the map.
  QMap<QString, RevertKeepReason> kept;
  QMap<QString, RevertAttributeRewrite> attributeRewrites;
  QMap<QString, RevertColumns> columnRestores;
  // AI contributions the run's updates wrote on nodes that are not removed.
  QStringList contributionIds;

  int keptCount(RevertKeepReason reason) const;
  bool operator==(const RevertPlan&) const = default;
};

// The plan for reverting `runId` from its journal and its map as they are now; none when the
// run, its map id or its map row is missing. Reads only.
std::optional<RevertPlan> buildRevertPlan(AppDatabase& database, const QString& runId);

// Whether the run of a summary may be reverted: it is neither going nor reverted already.
bool revertAllowed(const AnalysisRunSummary& summary);

// The plan for the map's latest run (of the sheet when given), when it may be reverted.
std::optional<RevertPlan> planRevertOfLatest(AppDatabase& database, const CurrentAnalysis& current, const QString& mapId,
                                             const std::optional<QString>& sheetId);

} // namespace corvane
