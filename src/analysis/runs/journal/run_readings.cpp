/*
 * Answers what the run panel and the banner need to know about a map's analyses, from journal and
 * node rows; the SQL here only selects. readRunSummary joins the stored run with the in-memory
 * CurrentAnalysis, since the row alone cannot tell whether work is still going on.
 * readMapAnalysisOverview folds the map's runs sheet by sheet into live and reverted lenses and
 * takes its stale count from readStaleMarks. analysedLensLabels works on that finished overview
 * without another query.
 */
#include "analysis/runs/journal/run_readings.h"

#include "analysis/runs/journal/analysis_journal.h"
#include "analysis/runs/journal/current_analysis.h"
#include "analysis/runs/journal/run_events.h"
#include "model/plain_json_lists.h"
#include "model/reserved_attributes.h"
#include "storage/sql/statement.h"
#include "storage/store/app_database.h"
#include "view/canvas/analysis_marks.h"

#include <algorithm>

namespace corvane {

namespace {

// A stored `running` does not prove that work is in progress: the row keeps that state if the
// process ends before writing another one. Only this state therefore needs `current`; the others
// map one to one.
AnalysisRunStanding standingOf(const AnalysisRun& run, const CurrentAnalysis& current) {
  switch (run.state) {
    case AnalysisRunState::running:
      return isRunGoing(current, run.id) ? AnalysisRunStanding::going : AnalysisRunStanding::interrupted;
    case AnalysisRunState::finished: return AnalysisRunStanding::finished;
    case AnalysisRunState::cancelled: return AnalysisRunStanding::stoppedByUser;
    case AnalysisRunState::stopped: return AnalysisRunStanding::stoppedAtLimit;
    case AnalysisRunState::failed: return AnalysisRunStanding::failed;
    case AnalysisRunState::reverted: return AnalysisRunStanding::reverted;
  }
  // Reached only when the state holds a value that the switch does not list.
  return AnalysisRunStanding::failed;
}

// The attribute keys of a stored list when it is a list of {"key", "value"} texts, else none.
std::optional<QSet<QString>> strictAttributeKeys(const sql::SqlValue& column) {
  // A column that holds no text gives none, which differs from the empty set of a valid list
  // without attributes.
  const auto* text = std::get_if<QString>(&column);
  if (!text) return std::nullopt;
  NodeAttributeList attributes;
  // Most lists are in the compact form the map store writes, read without the JSON parser.
  if (auto plain = plainAttributeList(*text)) {
    attributes = std::move(*plain);
  } else {
    // A miss by the plain reader says only that the text is not in the compact form, so the full
    // decoder decides whether it can be read at all.
    try {
      attributes = decodeNodeAttributes(*text);
    } catch (const FormatException&) {
      return std::nullopt;
    }
  }
  QSet<QString> keys;
  for (const NodeAttribute& attribute : attributes) keys.insert(attribute.key);
  return keys;
}

// The number of run nodes and of open ones, from their status and level alone.
std::pair<int, int> nodeCounts(sql::Connection& db, const AnalysisRun& run) {
  int nodes = 0;
  int open = 0;
  db.forEachRow(QStringLiteral("SELECT status, level FROM analysis_run_nodes WHERE run_id = ?"), {run.id},
                [&](const sql::Statement& row) {
                  ++nodes;
                  // The node is a bare carrier for the two fields that countsAsOpenNode looks at.
                  // If that rule starts to use another field, the query and this callback must
                  // supply it too, or the count will work on a default value.
                  AnalysisRunNode node;
                  const sql::SqlValue status = row.value(0);
                  const auto* name = std::get_if<QString>(&status);
                  // The same fallback as in AnalysisRunNode::fromRow: an unknown status counts
                  // towards the nodes but not towards the open ones.
                  node.status = enumByNameOrNull(kAnalysisNodeStatuses, name ? std::optional<QString>(*name) : std::nullopt)
                                    .value_or(AnalysisNodeStatus::incomplete);
                  const sql::SqlValue level = row.value(1);
                  node.level = std::holds_alternative<qint64>(level) ? int(std::get<qint64>(level)) : 0;
                  if (countsAsOpenNode(run, node)) ++open;
                });
  return {nodes, open};
}

} // namespace

std::optional<AnalysisRunSummary> readRunSummary(AppDatabase& database, const CurrentAnalysis& current, const QString& mapId,
                                                 const std::optional<QString>& sheetId) {
  AnalysisJournal journal(database);
  const auto latest = journal.latestRunOfSheet(mapId, sheetId);
  if (!latest) return std::nullopt;
  sql::Connection& db = database.connection();
  // The run and its nodes in one transaction, as a snapshot of the run reads them; only the
  // nodes' status and level count here.
  std::optional<AnalysisRunSummary> summary = db.inTransaction([&]() -> std::optional<AnalysisRunSummary> {
    // Read again by id because the lookup above ran outside this transaction, and the run may have
    // changed or been deleted since.
    const auto run = journal.runById(latest->id);
    if (!run) return std::nullopt;
    const auto [nodes, open] = nodeCounts(db, *run);
    return AnalysisRunSummary{*run, standingOf(*run, current), nodes, open, false};
  });
  if (!summary) return std::nullopt;
  // The newer of the two kinds decides: dismissed and then resumed shows the banner again, resumed
  // and then dismissed hides it, and neither event leaves it not dismissed.
  const auto last = journal.lastEventOfKinds(latest->id, {run_event_kind::bannerDismissed, run_event_kind::resumed});
  summary->bannerDismissed = last && last->kind == run_event_kind::bannerDismissed;
  return summary;
}

QStringList analysedLensLabels(const MapAnalysisOverview& overview) {
  QStringList labels;
  for (const QString& sheet : overview.liveSheets)
    if (const QString label = lensInfo(overview.lensBySheet.value(sheet)).label; !labels.contains(label)) labels << label;
  return labels;
}

std::optional<MapAnalysisOverview> readMapAnalysisOverview(AppDatabase& database, const QString& mapId) {
  const QList<AnalysisRun> runs = AnalysisJournal(database).runsOfMap(mapId);
  if (runs.isEmpty()) return std::nullopt;
  MapAnalysisOverview overview;
  overview.mapId = mapId;
  // This and `newest` below both take the first match, so they rely on runsOfMap listing the
  // newest run first.
  overview.latestRun = runs.first();
  std::set<AnalysisLens> revertedLenses;
  for (const sql::SqlRow& sheet :
       database.selectRows(QStringLiteral("SELECT id FROM sheets WHERE map_id = ? ORDER BY display_order, rowid"), {mapId})) {
    const QString sheetId = textColumn(sheet, QStringLiteral("id"));
    const AnalysisRun* newest = nullptr;
    bool live = false;
    for (const AnalysisRun& run : runs) {
      // A run without a sheet id matches no sheet, yet it can still be the map's latestRun.
      if (run.sheetId != sheetId) continue;
      if (!newest) newest = &run;
      // The loop goes on past the newest run because an older one can keep the sheet live. With a
      // reverted newest run and a finished older one, the sheet is live under the lens of the
      // reverted run.
      live = live || isNotReverted(run);
    }
    if (!newest) continue;
    const auto lens = lensByName(newest->perspective);
    // A perspective that names no known lens leaves the sheet out of both the live and the
    // reverted results.
    if (!lens) continue;
    if (live) {
      overview.lensBySheet.insert(sheetId, *lens);
      overview.liveSheets << sheetId;
    } else
      revertedLenses.insert(*lens);
  }
  // A lens reverted on one sheet but live on another is not reverted-only. This waits until the
  // loop is done, since the live sheet may come after the reverted one.
  for (const AnalysisLens lens : overview.lensBySheet) revertedLenses.erase(lens);
  overview.revertedOnlyLenses = std::move(revertedLenses);
  for (const QSet<QString>& nodes : readStaleMarks(database, mapId)) overview.staleNodeCount += int(nodes.size());
  return overview;
}

QHash<QString, QSet<QString>> readStaleMarks(AppDatabase& database, const QString& mapId) {
  QHash<QString, QSet<QString>> marks;
  // The LIKE pattern is only a coarse filter: it also matches the text inside a value or a longer
  // key. The decoded keys in the callback make the decision.
  database.connection().forEachRow(
      QStringLiteral("SELECT id, sheet_id, attributes_json FROM nodes WHERE map_id = ? AND attributes_json LIKE ?"),
      {mapId, QStringLiteral("%") + analysis_attribute::stale + u'%'}, [&](const sql::Statement& row) {
        const auto keys = strictAttributeKeys(row.value(2));
        // Both keys are required, so a stale mark on a node without the analysis key is ignored.
        if (!keys || !keys->contains(analysis_attribute::key) || !keys->contains(analysis_attribute::stale))
          return;
        marks[row.text(1)].insert(row.text(0));
      });
  return marks;
}

} // namespace corvane
