/*
 * Stores analysis runs, their nodes and their events in three SQL tables and reads them back. A
 * run begins with createRun, grows through recordExpansion while its state is running, and closes
 * with endRun; restartRun opens it again. Updates of a run row first call runState, which throws
 * when the run or its map is gone, and the check shares a transaction with the write. The
 * node_count on the run row must stay in step with the node rows, because it also gives the
 * position of the next child.
 */
#include "analysis/runs/journal/analysis_journal.h"

#include "analysis/runs/journal/run_events.h"
#include "storage/store/app_database.h"
#include "storage/sql/statement.h"
#include "storage/store/id_chunks.h"

namespace corvane {

namespace {

// 17 values a row keep a statement of 50 rows at 850 bound values.
constexpr qsizetype kRowsPerInsert = 50;

// These names are only reported with each write, through changeOf. The SQL texts spell the tables
// out again, so a renamed table has to change in both places.
const QString kRuns = QStringLiteral("analysis_runs");
const QString kRunNodes = QStringLiteral("analysis_run_nodes");
const QString kRunEvents = QStringLiteral("analysis_run_events");

sql::TableChange changeOf(const QString& table, sql::ChangeKind kind) { return {table, kind}; }

// Only an absent text becomes a value-less SqlValue; a present but empty one is stored as text.
sql::SqlValue textOrNull(const std::optional<QString>& text) {
  if (!text) return {};
  return *text;
}

sql::SqlValue millisOrNull(const std::optional<QDateTime>& at) {
  if (!at) return {};
  return at->toMSecsSinceEpoch();
}

// Empty limits are stored as no value rather than as "{}", so setLimits with an empty map clears
// what was stored.
sql::SqlValue limitsJson(const RunLimits& limits) {
  if (limits.isEmpty()) return {};
  JournalJson object = JournalJson::object();
  for (auto it = limits.constBegin(); it != limits.constEnd(); ++it) object[it.key().toStdString()] = it.value();
  return journalJsonText(object);
}

// One group of placeholders per inserted row: "(?, ?)" twice gives "(?, ?), (?, ?)".
QString repeatedRows(const QString& row, qsizetype count) {
  QStringList rows;
  rows.reserve(count);
  for (qsizetype i = 0; i < count; ++i) rows << row;
  return rows.join(QStringLiteral(", "));
}

std::optional<AnalysisRun> firstRun(const QList<sql::SqlRow>& rows) {
  if (rows.isEmpty()) return std::nullopt;
  return AnalysisRun::fromRow(rows.first());
}

} // namespace

AnalysisJournal::AnalysisJournal(AppDatabase& database) : database_(database) {}

// The defaults fill gaps in createRun only; they are not consulted when a run is changed later.
AnalysisJournal::AnalysisJournal(AppDatabase& database, std::optional<QString> defaultSheetId,
                                 std::optional<QString> defaultLanguage, RunLimits defaultLimits)
    : database_(database),
      defaultSheetId_(std::move(defaultSheetId)),
      defaultLanguage_(std::move(defaultLanguage)),
      defaultLimits_(std::move(defaultLimits)) {}

// ---- writes ----

void AnalysisJournal::createRun(const AnalysisRun& run, const AnalysisRunNode& root) {
  sql::Connection& db = database_.connection();
  db.inTransaction([&] {
    // Both checks come before the first write. The id is checked first, so a duplicate is reported
    // as such even when the new run's map is gone.
    if (!db.selectRows(QStringLiteral("SELECT 1 FROM analysis_runs WHERE id = ?"), {run.id}).isEmpty())
      throw StateError(QStringLiteral("The analysis run \"%1\" already exists.").arg(run.id));
    if (db.selectRows(QStringLiteral("SELECT 1 FROM maps WHERE id = ?"), {run.mapId}).isEmpty()) throw AnalysisMapGoneError(run.id);
    // An empty set counts as not given, so a run can't ask for no limits while defaults exist.
    const RunLimits& limits = run.limits.isEmpty() ? defaultLimits_ : run.limits;
    const qint64 now = nowMillis();
    // The literal 1 is node_count: it counts the root, which is inserted below at position 0, so
    // the first child recorded later gets position 1.
    db.write(QStringLiteral("INSERT INTO analysis_runs (id, map_id, sheet_id, root_path, perspective, model_id, language, "
                            "max_level, limits_json, state, complete, failure, stop_reason, digest, level, bytes_read, "
                            "requests, node_count, started_at_ms, updated_at_ms, ended_at_ms) VALUES "
                            "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?)"),
             {run.id,
              run.mapId,
              textOrNull(run.sheetId ? run.sheetId : defaultSheetId_),
              run.rootPath,
              run.perspective,
              run.modelId,
              textOrNull(run.language ? run.language : defaultLanguage_),
              qint64(run.maxLevel),
              limitsJson(limits),
              enumName(run.state),
              qint64(run.complete ? 1 : 0),
              run.failure ? sql::SqlValue(enumName(*run.failure)) : sql::SqlValue(),
              run.stopReason ? sql::SqlValue(enumName(*run.stopReason)) : sql::SqlValue(),
              run.digest,
              qint64(run.level),
              run.bytesRead,
              run.requests,
              run.startedAt.toMSecsSinceEpoch(),
              now,
              millisOrNull(run.endedAt)},
             changeOf(kRuns, sql::ChangeKind::insert));
    // With no stored row to merge with and no bytes read, the root takes the same path as new
    // children in recordExpansion.
    insertRunNodes(run.id, {root.merge(std::nullopt, 0)}, 0);
  });
}

// Adds nodes in list order at consecutive positions from firstPosition. It checks neither the run
// nor its state and leaves node_count alone, so the caller must see to both. It is called from
// inside the callers' transactions, so inTransaction has to allow nesting.
void AnalysisJournal::insertRunNodes(const QString& runId, const QList<AnalysisRunNode>& nodes, qint64 firstPosition) {
  if (nodes.isEmpty()) return;
  sql::Connection& db = database_.connection();
  db.inTransaction([&] {
    // 120 nodes go out as three statements of 50, 50 and 20 rows.
    for (qsizetype start = 0; start < nodes.size(); start += kRowsPerInsert) {
      const qsizetype count = std::min(kRowsPerInsert, nodes.size() - start);
      sql::SqlArgs args;
      args.reserve(count * 17);
      for (qsizetype i = start; i < start + count; ++i) {
        // Three values here and fourteen from toRowValues fill the 17 placeholders of a row, so
        // toRowValues must keep the column order from parent_key to map_node_id.
        args << runId << nodes[i].key << firstPosition + i;
        args << nodes[i].toRowValues();
      }
      db.write(QStringLiteral("INSERT INTO analysis_run_nodes (run_id, node_key, position, parent_key, kind, title, detail, "
                              "level, status, attempts, failure, leaf_reason, dropped_children, evidence_json, "
                              "evidence_stamps_json, bytes_read, map_node_id) VALUES ") +
                   repeatedRows(QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"), count),
               args, changeOf(kRunNodes, sql::ChangeKind::insert));
    }
  });
}

// Events and nodes go before the run, so that at no step do they refer to a run that is gone. An
// unknown id deletes nothing and doesn't throw.
void AnalysisJournal::deleteRun(const QString& runId) {
  sql::Connection& db = database_.connection();
  db.inTransaction([&] {
    db.write(QStringLiteral("DELETE FROM analysis_run_events WHERE run_id = ?"), {runId}, changeOf(kRunEvents, sql::ChangeKind::delete_));
    db.write(QStringLiteral("DELETE FROM analysis_run_nodes WHERE run_id = ?"), {runId}, changeOf(kRunNodes, sql::ChangeKind::delete_));
    db.write(QStringLiteral("DELETE FROM analysis_runs WHERE id = ?"), {runId}, changeOf(kRuns, sql::ChangeKind::delete_));
  });
}

// Keeps the sheet's three newest runs whatever their state, spares older ones that are still
// running, and returns how many were chosen for deletion. With five runs of which the fourth
// newest is running, only the fifth goes and the result is 1.
int AnalysisJournal::pruneRunsOfSheet(const QString& sheetId) {
  constexpr qsizetype kKeptNewest = 3;
  sql::Connection& db = database_.connection();
  return db.inTransaction([&] {
    QStringList doomed;
    // The rowid settles the order of runs that started in the same millisecond, so the choice of
    // the newest three is stable.
    const QList<sql::SqlRow> runs = db.selectRows(
        QStringLiteral("SELECT id, state FROM analysis_runs WHERE sheet_id = ? ORDER BY started_at_ms DESC, rowid DESC"), {sheetId});
    const QString running = enumName(AnalysisRunState::running);
    for (qsizetype i = kKeptNewest; i < runs.size(); ++i)
      if (textColumn(runs[i], QStringLiteral("state")) != running) doomed << textColumn(runs[i], QStringLiteral("id"));
    // Per slice, events and nodes go before their runs, as deleteRun does.
    const struct {
      // Can be a reference because the table names are file-level constants that outlive the
      // array.
      const QString& table;
      QString statement;
    } deletions[] = {{kRunEvents, QStringLiteral("DELETE FROM analysis_run_events WHERE run_id IN (")},
                     {kRunNodes, QStringLiteral("DELETE FROM analysis_run_nodes WHERE run_id IN (")},
                     {kRuns, QStringLiteral("DELETE FROM analysis_runs WHERE id IN (")}};
    for (const QStringList& slice : store::idChunks(doomed)) {
      // The same ids serve all three statements, each with one placeholder per id of the slice.
      const sql::SqlArgs args(slice.cbegin(), slice.cend());
      for (const auto& deletion : deletions)
        db.write(deletion.statement + store::placeholders(slice.size()) + u')', args,
                 changeOf(deletion.table, sql::ChangeKind::delete_));
    }
    return int(doomed.size());
  });
}

// Sets the run to running with a new depth, whatever its state was, and clears how it ended. Its
// digest, counters and nodes stay, so recordExpansion goes on from what is stored.
void AnalysisJournal::restartRun(const QString& runId, int maxLevel) {
  sql::Connection& db = database_.connection();
  db.inTransaction([&] {
    // Called only for its exceptions: without it, an unknown run would update no rows and pass
    // silently.
    runState(runId);
    db.write(QStringLiteral("UPDATE analysis_runs SET state = ?, complete = 0, failure = NULL, stop_reason = NULL, "
                            "ended_at_ms = NULL, max_level = ?, updated_at_ms = ? WHERE id = ?"),
             {enumName(AnalysisRunState::running), qint64(maxLevel), nowMillis(), runId}, changeOf(kRuns, sql::ChangeKind::update));
    const QString pending = enumName(AnalysisNodeStatus::pending);
    const QString beyond = enumName(AnalysisNodeStatus::beyondDepth);
    // Sorts the unexpanded nodes anew by the new depth. With a maxLevel of 3, a node beyond the
    // old depth at level 2 becomes pending, and a pending one at level 3 becomes beyond depth.
    // Other statuses, such as failed and leaf, stay as they are.
    db.write(QStringLiteral("UPDATE analysis_run_nodes SET status = CASE WHEN level < ? THEN ? ELSE ? END "
                            "WHERE run_id = ? AND status IN (?, ?)"),
             {qint64(maxLevel), pending, beyond, runId, pending, beyond}, changeOf(kRunNodes, sql::ChangeKind::update));
  });
}

// Writes one expansion as a unit: the node's new row, its children and the run's counters. The run
// must be running, the node must already be stored, and each child must name it as parent and
// bring a key new to the run. A breach throws before the first write.
void AnalysisJournal::recordExpansion(const QString& runId, const ExpansionRecord& expansion) {
  sql::Connection& db = database_.connection();
  db.inTransaction([&] {
    const RunStateRow state = runState(runId);
    if (state.state != enumName(AnalysisRunState::running))
      throw StateError(QStringLiteral("The analysis run \"%1\" has ended.").arg(runId));
    const QString& key = expansion.node.key;
    QStringList keys{key};
    for (const AnalysisRunNode& child : expansion.children) keys << child.key;
    // One lookup answers two questions: whether the node exists and whether a child's key is
    // already taken.
    const QHash<QString, AnalysisRunNode> stored = runNodesByKeys(runId, keys);
    const auto expanded = stored.constFind(key);
    if (expanded == stored.constEnd())
      throw StateError(QStringLiteral("The analysis run \"%1\" has no node \"%2\".").arg(runId, key));
    QSet<QString> seen;
    for (const AnalysisRunNode& child : expansion.children) {
      if (child.parentKey != key) throw StateError(QStringLiteral("The node \"%1\" is not a child of \"%2\".").arg(child.key, key));
      // The stored rows catch keys already in the run, the parent's own included; the set catches
      // a key that comes twice in the same expansion.
      if (stored.contains(child.key) || seen.contains(child.key))
        throw StateError(QStringLiteral("The analysis run \"%1\" already has a node \"%2\".").arg(runId, child.key));
      seen.insert(child.key);
    }
    const AnalysisRunNode merged = expansion.node.merge(*expanded, expansion.bytesRead);
    // The whole row is rewritten from the merged node, so merge decides what survives of the
    // stored one. Its fourteen values fill the SET list in order, then the run id and key fill the
    // WHERE. The position is not in the list, so a node keeps its place.
    db.write(QStringLiteral("UPDATE analysis_run_nodes SET parent_key = ?, kind = ?, title = ?, detail = ?, level = ?, "
                            "status = ?, attempts = ?, failure = ?, leaf_reason = ?, dropped_children = ?, evidence_json = ?, "
                            "evidence_stamps_json = ?, bytes_read = ?, map_node_id = ? WHERE run_id = ? AND node_key = ?"),
             merged.toRowValues() << runId << key, changeOf(kRunNodes, sql::ChangeKind::update));
    QList<AnalysisRunNode> children;
    children.reserve(expansion.children.size());
    for (const AnalysisRunNode& child : expansion.children) children << child.merge(std::nullopt, 0);
    // The count read before this insert is the first free position: with 5 nodes at 0 to 4, three
    // children get 5, 6 and 7, and the count then becomes 8.
    insertRunNodes(runId, children, state.nodeCount);
    // The level becomes that of the node expanded last, which need not be the deepest so far. An
    // expansion without a model request still adds its bytes but leaves the request count alone.
    db.write(QStringLiteral("UPDATE analysis_runs SET level = ?, bytes_read = bytes_read + ?, requests = requests + ?, "
                            "node_count = node_count + ?, updated_at_ms = ? WHERE id = ?"),
             {qint64(expansion.node.level), expansion.bytesRead, qint64(expansion.requestMade ? 1 : 0),
              qint64(expansion.children.size()), nowMillis(), runId},
             changeOf(kRuns, sql::ChangeKind::update));
  });
}

// Replaces the digest but adds to the counters, so each call counts as one more request. Unlike
// recordExpansion, it doesn't ask for a running run.
void AnalysisJournal::recordDigest(const QString& runId, const QString& digest, qint64 bytesRead) {
  updateRun(runId,
            QStringLiteral("UPDATE analysis_runs SET digest = ?, bytes_read = bytes_read + ?, requests = requests + 1, "
                           "updated_at_ms = ? WHERE id = ?"),
            {digest, bytesRead, nowMillis(), runId});
}

// A stop reason noted earlier survives only when the new state is stopped; otherwise it is
// cleared. The current state isn't checked, so a second call overwrites the first ending and its
// time.
void AnalysisJournal::endRun(const QString& runId, AnalysisRunState state, bool complete, std::optional<ExpansionFailure> failure) {
  const qint64 now = nowMillis();
  updateRun(runId,
            QStringLiteral("UPDATE analysis_runs SET state = ?, complete = ?, failure = ?, stop_reason = CASE WHEN ? THEN "
                           "stop_reason ELSE NULL END, ended_at_ms = ?, updated_at_ms = ? WHERE id = ?"),
            {enumName(state), qint64(complete ? 1 : 0), failure ? sql::SqlValue(enumName(*failure)) : sql::SqlValue(),
             qint64(state == AnalysisRunState::stopped ? 1 : 0), now, now, runId});
}

// Notes the reason without touching the state, so it can come before endRun, which keeps it for a
// stopped run.
void AnalysisJournal::setStopReason(const QString& runId, AnalysisStopReason reason) {
  updateRun(runId, QStringLiteral("UPDATE analysis_runs SET stop_reason = ?, updated_at_ms = ? WHERE id = ?"),
            {enumName(reason), nowMillis(), runId});
}

// An empty set is stored as it is here and not replaced by the defaults, unlike in createRun.
void AnalysisJournal::setLimits(const QString& runId, const RunLimits& limits) {
  updateRun(runId, QStringLiteral("UPDATE analysis_runs SET limits_json = ?, updated_at_ms = ? WHERE id = ?"),
            {limitsJson(limits), nowMillis(), runId});
}

// Common path of the updates that need a single statement on the run row. The runId parameter
// serves the check only; the statement needs the id among its own arguments too.
void AnalysisJournal::updateRun(const QString& runId, const QString& statement, const sql::SqlArgs& args) {
  sql::Connection& db = database_.connection();
  db.inTransaction([&] {
    runState(runId);
    db.write(statement, args, changeOf(kRuns, sql::ChangeKind::update));
  });
}

// Turns nodes that were removed from the map into leaves, so that they no longer wait for an
// expansion or a retry. Only pending and failed nodes change; unknown keys and nodes of another
// status are passed over silently.
void AnalysisJournal::markDeletedFromMap(const QString& runId, const QStringList& keys) {
  sql::Connection& db = database_.connection();
  db.inTransaction([&] {
    runState(runId);
    for (const QStringList& slice : store::idChunks(keys)) {
      // These five values match the placeholders ahead of the key list: the new status and reason,
      // the run, then the two statuses that may change.
      sql::SqlArgs args{enumName(AnalysisNodeStatus::leaf), QStringLiteral("deleted from the map"), runId,
                        enumName(AnalysisNodeStatus::pending), enumName(AnalysisNodeStatus::failed)};
      for (const QString& key : slice) args << key;
      db.write(QStringLiteral("UPDATE analysis_run_nodes SET status = ?, leaf_reason = ? WHERE run_id = ? AND status IN (?, ?) "
                              "AND node_key IN (") +
                   store::placeholders(slice.size()) + u')',
               args, changeOf(kRunNodes, sql::ChangeKind::update));
    }
  });
}

// Inserts the events in list order; those without a time of their own share one timestamp. An
// empty list still checks the run but leaves its update time alone.
void AnalysisJournal::appendEvents(const QString& runId, const QList<AnalysisRunEvent>& events) {
  sql::Connection& db = database_.connection();
  db.inTransaction([&] {
    runState(runId);
    if (events.isEmpty()) return;
    const qint64 now = nowMillis();
    for (qsizetype start = 0; start < events.size(); start += kRowsPerInsert) {
      const qsizetype count = std::min(kRowsPerInsert, events.size() - start);
      sql::SqlArgs args;
      args.reserve(count * 4);
      for (qsizetype i = start; i < start + count; ++i) {
        const AnalysisRunEvent& event = events[i];
        // A payload that isn't a JSON object is stored as an empty object, so the rows written
        // here hold an object.
        args << runId << event.kind << journalJsonText(event.payload.is_object() ? event.payload : JournalJson::object())
             << (event.at ? event.at->toMSecsSinceEpoch() : now);
      }
      db.write(QStringLiteral("INSERT INTO analysis_run_events (run_id, kind, payload_json, at_ms) VALUES ") +
                   repeatedRows(QStringLiteral("(?, ?, ?, ?)"), count),
               args, changeOf(kRunEvents, sql::ChangeKind::insert));
    }
    db.write(QStringLiteral("UPDATE analysis_runs SET updated_at_ms = ? WHERE id = ?"), {now, runId},
             changeOf(kRuns, sql::ChangeKind::update));
  });
}

// Marks the run as reverted and first saves its state in an event, because the update overwrites
// the only other record of it and recordRevertUndone needs it back. A repeated call returns early;
// otherwise it would save the reverted state itself and hide the real one.
void AnalysisJournal::recordReverted(const QString& runId) {
  sql::Connection& db = database_.connection();
  db.inTransaction([&] {
    const RunStateRow state = runState(runId);
    if (state.state == enumName(AnalysisRunState::reverted)) return;
    const qint64 now = nowMillis();
    db.write(QStringLiteral("INSERT INTO analysis_run_events (run_id, kind, payload_json, at_ms) VALUES (?, ?, ?, ?)"),
             {runId, run_event_kind::reverted, journalJsonText(JournalJson{{"state", state.state.toStdString()}}), now},
             changeOf(kRunEvents, sql::ChangeKind::insert));
    db.write(QStringLiteral("UPDATE analysis_runs SET state = ?, updated_at_ms = ? WHERE id = ?"),
             {enumName(AnalysisRunState::reverted), now, runId}, changeOf(kRuns, sql::ChangeKind::update));
  });
}

// Puts back the state that recordReverted saved, and does nothing unless the run is reverted now.
void AnalysisJournal::recordRevertUndone(const QString& runId) {
  sql::Connection& db = database_.connection();
  db.inTransaction([&] {
    const RunStateRow state = runState(runId);
    if (state.state != enumName(AnalysisRunState::reverted)) return;
    std::optional<QString> saved;
    if (const auto last = lastEventOfKinds(runId, {run_event_kind::reverted}); last && last->payload.contains("state") &&
                                                                                last->payload["state"].is_string())
      saved = QString::fromStdString(last->payload["state"].get<std::string>());
    // Without a revert event, a text in its payload or a known state name, the run comes back as
    // cancelled.
    const AnalysisRunState restored = enumByNameOrNull(kAnalysisRunStates, saved).value_or(AnalysisRunState::cancelled);
    const qint64 now = nowMillis();
    // The revert event stays next to this one. A later revert adds a newer event, and
    // lastEventOfKinds then finds that one.
    db.write(QStringLiteral("INSERT INTO analysis_run_events (run_id, kind, payload_json, at_ms) VALUES (?, ?, ?, ?)"),
             {runId, run_event_kind::revertUndone, QStringLiteral("{}"), now}, changeOf(kRunEvents, sql::ChangeKind::insert));
    db.write(QStringLiteral("UPDATE analysis_runs SET state = ?, updated_at_ms = ? WHERE id = ?"), {enumName(restored), now, runId},
             changeOf(kRuns, sql::ChangeKind::update));
  });
}

// ---- reads ----

RunStateRow AnalysisJournal::runState(const QString& runId) {
  const QList<sql::SqlRow> rows = database_.connection().selectRows(
      QStringLiteral("SELECT r.state AS state, r.node_count AS node_count, EXISTS (SELECT 1 FROM maps m WHERE m.id = r.map_id) "
                     "AS map_alive FROM analysis_runs r WHERE r.id = ?"),
      {runId});
  if (rows.isEmpty()) throw StateError(QStringLiteral("There is no analysis run \"%1\".").arg(runId));
  const sql::SqlRow& row = rows.first();
  RunStateRow state{textColumn(row, QStringLiteral("state")), integerColumn(row, QStringLiteral("node_count")),
                    integerColumn(row, QStringLiteral("map_alive")) != 0};
  if (!state.mapAlive) throw AnalysisMapGoneError(runId);
  return state;
}


// Reads don't pass through runState, so a run can still be read after its map is gone.
std::optional<AnalysisRun> AnalysisJournal::runById(const QString& runId) {
  return firstRun(database_.connection().selectRows(QStringLiteral("SELECT * FROM analysis_runs WHERE id = ?"), {runId}));
}

// Newest first, with the rowid deciding between equal start times. latestRunOfSheet and
// manualRunOfSheet take the first match and so depend on this order.
QList<AnalysisRun> AnalysisJournal::runsOfMap(const QString& mapId) {
  QList<AnalysisRun> runs;
  for (const sql::SqlRow& row : database_.connection().selectRows(
           QStringLiteral("SELECT * FROM analysis_runs WHERE map_id = ? ORDER BY started_at_ms DESC, rowid DESC"), {mapId}))
    runs << AnalysisRun::fromRow(row);
  return runs;
}

std::optional<AnalysisRun> AnalysisJournal::latestRun(const QString& mapId) {
  return firstRun(database_.connection().selectRows(
      QStringLiteral("SELECT * FROM analysis_runs WHERE map_id = ? ORDER BY started_at_ms DESC, rowid DESC LIMIT 1"), {mapId}));
}

// Falls back to the newest run of the whole map when the sheet has none, so the result may belong
// to another sheet.
std::optional<AnalysisRun> AnalysisJournal::latestRunOfSheet(const QString& mapId, const std::optional<QString>& sheetId) {
  if (sheetId) {
    for (const AnalysisRun& run : runsOfMap(mapId))
      if (run.sheetId == sheetId) return run;
  }
  return latestRun(mapId);
}

// Stays on the sheet, unlike latestRunOfSheet. The newest run that isn't reverted wins, even over
// a newer reverted one; only when all are reverted does the newest of them come back.
std::optional<AnalysisRun> AnalysisJournal::manualRunOfSheet(const QString& mapId, const QString& sheetId) {
  std::optional<AnalysisRun> reverted;
  for (const AnalysisRun& run : runsOfMap(mapId)) {
    // A run stored without a sheet never equals a sheet id, so it is skipped as well.
    if (run.sheetId != sheetId) continue;
    if (isNotReverted(run)) return run;
    if (!reverted) reverted = run;
  }
  return reverted;
}

// Reads the run and its nodes in one transaction, so that both show the same moment. The nodes
// come by position: the root first, then children in the order they were recorded.
std::optional<AnalysisRunSnapshot> AnalysisJournal::readRun(const QString& runId) {
  sql::Connection& db = database_.connection();
  return db.inTransaction([&]() -> std::optional<AnalysisRunSnapshot> {
    const auto run = runById(runId);
    if (!run) return std::nullopt;
    AnalysisRunSnapshot snapshot{*run, {}};
    for (const sql::SqlRow& row :
         db.selectRows(QStringLiteral("SELECT * FROM analysis_run_nodes WHERE run_id = ? ORDER BY position"), {runId}))
      snapshot.nodes << AnalysisRunNode::fromRow(row);
    return snapshot;
  });
}

// Keys without a row are simply absent from the result, which recordExpansion takes as "not
// stored".
QHash<QString, AnalysisRunNode> AnalysisJournal::runNodesByKeys(const QString& runId, const QStringList& keys) {
  QHash<QString, AnalysisRunNode> nodes;
  for (const QStringList& slice : store::idChunks(keys)) {
    sql::SqlArgs args{runId};
    for (const QString& key : slice) args << key;
    for (const sql::SqlRow& row : database_.connection().selectRows(
             QStringLiteral("SELECT * FROM analysis_run_nodes WHERE run_id = ? AND node_key IN (") +
                 store::placeholders(slice.size()) + u')',
             args)) {
      AnalysisRunNode node = AnalysisRunNode::fromRow(row);
      nodes.insert(node.key, std::move(node));
    }
  }
  return nodes;
}

std::optional<AnalysisRunEvent> AnalysisJournal::lastEventOfKinds(const QString& runId, const QStringList& kinds) {
  // With no kinds there is nothing to match, and the query would get an empty IN list.
  if (kinds.isEmpty()) return std::nullopt;
  sql::SqlArgs args{runId};
  for (const QString& kind : kinds) args << kind;
  const QList<sql::SqlRow> rows = database_.connection().selectRows(
      QStringLiteral("SELECT seq, kind, payload_json, at_ms FROM analysis_run_events WHERE run_id = ? AND kind IN (") +
          store::placeholders(kinds.size()) + QStringLiteral(") ORDER BY seq DESC LIMIT 1"),
      args);
  if (rows.isEmpty()) return std::nullopt;
  return AnalysisRunEvent::fromRow(rows.first());
}

// Holds the whole event list in memory; forEachEvent hands the events over one at a time.
QList<AnalysisRunEvent> AnalysisJournal::eventsOf(const QString& runId) {
  QList<AnalysisRunEvent> events;
  forEachEvent(runId, [&](const AnalysisRunEvent& event) { events << event; });
  return events;
}

void AnalysisJournal::forEachEvent(const QString& runId, const std::function<void(const AnalysisRunEvent&)>& onEvent) {
  // The bound of -1 lets through each event whose seq is 0 or more. The values are read by
  // position, so the SELECT must keep the order seq, kind, payload, time.
  database_.connection().forEachRow(
      QStringLiteral("SELECT seq, kind, payload_json, at_ms FROM analysis_run_events WHERE run_id = ? AND seq > ? ORDER BY seq"),
      {runId, qint64(-1)},
      [&](const sql::Statement& row) { onEvent(AnalysisRunEvent::fromValues(row.value(0), row.value(1), row.value(2), row.value(3))); });
}

// Hands over the stored kind and payload as UTF-8 views, without parsing JSON or building events.
// The views don't own their bytes, so a callback has to copy what it wants to keep.
void AnalysisJournal::forEachEventPayload(
    const QString& runId, const std::function<void(std::optional<QByteArrayView> kind, std::optional<QByteArrayView> payload)>& onEvent) {
  database_.connection().forEachRow(
      QStringLiteral("SELECT kind, payload_json FROM analysis_run_events WHERE run_id = ? AND seq > ? ORDER BY seq"), {runId, qint64(-1)},
      [&](const sql::Statement& row) { onEvent(row.utf8(0), row.utf8(1)); });
}

// Gives the keys of open nodes that have lost their place on the sheet: either the key has no map
// node, or its map node is not among the sheet's. It changes nothing itself; the keys keep the
// order of the nodes and have the form markDeletedFromMap takes.
QStringList openNodesGoneFromMap(const AnalysisRun& run, const QList<AnalysisRunNode>& nodes,
                                 const QHash<QString, QString>& mapNodeIdByKey, const QSet<QString>& sheetNodeIds) {
  QStringList gone;
  for (const AnalysisRunNode& node : nodes) {
    if (!countsAsOpenNode(run, node)) continue;
    const auto mapNodeId = mapNodeIdByKey.constFind(node.key);
    if (mapNodeId == mapNodeIdByKey.constEnd() || !sheetNodeIds.contains(*mapNodeId)) gone << node.key;
  }
  return gone;
}

} // namespace corvane
