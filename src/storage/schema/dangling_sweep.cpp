/*
 * Finds and removes rows whose references point at nothing, then trims boundaries that name
 * missing nodes. Deletion runs in rounds, since removing one row can leave others dangling, and
 * boundaries come last because the rounds may remove nodes they name. Row counts are compared
 * around each step, and a mismatch throws. The sweep runs inside one transaction, and its entry
 * point turns an exception into a logged failure in the outcome.
 */
#include "storage/schema/dangling_sweep.h"

#include "app/log/json_depth.h"
#include "app/log/log.h"
#include "storage/schema/schema_inspection.h"
#include "storage/schema/table_statements.h"

#include <nlohmann/json.hpp>

#include <QSet>

namespace corvane::schema {

namespace {

struct ReferencePair {
  const char* child;
  const char* column;
  const char* parent;
};

// Every reference the sweep follows: the declared ones, the edge ends, the view's sheet and the
// analysis journal's logical links. A node's parent has its own rule (broken branches).
constexpr ReferencePair kReferencePairs[] = {
    {"sheets", "map_id", "maps"},
    {"nodes", "map_id", "maps"},
    {"edges", "map_id", "maps"},
    {"named_styles", "map_id", "maps"},
    {"boundaries", "map_id", "maps"},
    {"ai_contributions", "map_id", "maps"},
    {"node_chat_messages", "map_id", "maps"},
    {"map_chat_messages", "map_id", "maps"},
    {"deletions", "map_id", "maps"},
    {"sync_peers", "map_id", "maps"},
    {"map_version_vectors", "map_id", "maps"},
    {"map_view_states", "map_id", "maps"},
    {"nodes", "sheet_id", "sheets"},
    {"edges", "sheet_id", "sheets"},
    {"boundaries", "sheet_id", "sheets"},
    {"map_view_states", "sheet_id", "sheets"},
    {"node_chat_messages", "node_id", "nodes"},
    {"ai_contributions", "node_id", "nodes"},
    {"edges", "source_id", "nodes"},
    {"edges", "target_id", "nodes"},
    {"analysis_runs", "map_id", "maps"},
    {"analysis_runs", "sheet_id", "sheets"},
    {"analysis_run_nodes", "run_id", "analysis_runs"},
    {"analysis_run_events", "run_id", "analysis_runs"},
};

// Upper limit on delete rounds; the error text in runSweep spells out the same number and has to
// change with it.
constexpr int kMaxPasses = 8;

// Starts from non-floating nodes whose parent is gone, provided their sheet's root node exists,
// and walks down to non-floating children. If a lost its parent, b hangs on a and a floating c
// hangs on b, then a and b are selected and c stays, along with what hangs below c. UNION drops
// repeated ids, so a loop in the parent links cannot keep the recursion running.
const char* kBrokenBranchSql =
    "WITH RECURSIVE broken(id) AS (SELECT n.id FROM nodes n WHERE n.parent_id IS NOT NULL AND n.node_type <> "
    "'floating' AND NOT EXISTS (SELECT 1 FROM nodes p WHERE p.id = n.parent_id) AND EXISTS (SELECT 1 FROM sheets s "
    "JOIN nodes r ON r.id = s.root_node_id WHERE s.id = n.sheet_id) UNION SELECT c.id FROM nodes c JOIN broken b ON "
    "c.parent_id = b.id WHERE c.node_type <> 'floating') SELECT n.rowid AS rid FROM nodes n JOIN broken b ON n.id = "
    "b.id";

bool has(const QMap<QString, QSet<QString>>& columns, const QString& table, const QString& column) {
  auto it = columns.constFind(table);
  return it != columns.constEnd() && it->contains(column);
}

// One row can dangle through several columns, such as an edge missing both ends. Listing it twice
// would make runSweep expect one deletion more than can happen.
void addOnce(QList<DanglingRow>& rows, QSet<QPair<QString, qint64>>& seen, const QString& table, qint64 rowid) {
  if (seen.contains({table, rowid})) return;
  seen.insert({table, rowid});
  rows.push_back({table, rowid});
}

// A table hit in several rounds keeps a single entry holding the sum.
void addCount(QList<QPair<QString, qint64>>& counts, const QString& table, qint64 n) {
  for (auto& entry : counts)
    if (entry.first == table) {
      entry.second += n;
      return;
    }
  counts.push_back({table, n});
}

// Too deep, unreadable or non-list text gives no members, so such a boundary is never reported as
// broken and stays untouched. A non-text element is turned into its JSON text: the number 5
// becomes "5" and counts as missing unless a node has that id.
QStringList memberList(const QString& json) {
  const std::string utf8 = json.toStdString();
  QStringList members;
  // A member is written back with dump, which recurses once per level.
  if (jsonTooDeepAt(utf8) >= 0) return members;
  const auto value = nlohmann::json::parse(utf8, nullptr, false);
  if (value.is_discarded() || !value.is_array()) return members;
  for (const auto& element : value)
    members << QString::fromStdString(element.is_string() ? element.get<std::string>() : element.dump());
  return members;
}

void repairBoundaryNodeIds(sql::Connection& db, const SweepBoundaryWrites& writes, const QString& id,
                           const QStringList& keep) {
  // The boundary is read again as a full row because the write callback takes the row, not just
  // its id; if it is gone, nothing is written.
  const auto rows = db.selectRows(QStringLiteral("SELECT * FROM boundaries WHERE id = ?"), {id});
  if (!rows.isEmpty()) writes.setBoundaryNodeIds(rows.first(), keep);
}

void runSweep(sql::Connection& db, const SweepBoundaryWrites& writes, SweepOutcome& outcome) {
  int pass = 0;
  // A sheet without its map goes in round 0, a node on that sheet in round 1 and an edge from
  // another sheet ending at that node in round 2; round 3 finds nothing and leaves the loop.
  for (; pass < kMaxPasses; ++pass) {
    const auto dangling = findDanglingRows(db);
    if (dangling.isEmpty()) break;
    const auto before = countTableRows(db);
    QList<QPair<QString, QList<qint64>>> byTable;
    for (const auto& row : dangling) {
      // Each table gets one group, which the count check below relies on: it takes the size of the
      // matching group and does not add up several.
      auto it = std::find_if(byTable.begin(), byTable.end(), [&](const auto& e) { return e.first == row.table; });
      if (it == byTable.end()) it = byTable.insert(byTable.end(), {row.table, {}});
      it->second.push_back(row.rowid);
    }
    for (const auto& [table, rowids] : byTable) {
      // The table name comes from the built-in reference list.
      const QString sql = QStringLiteral("DELETE FROM ") + quotedIdentifier(table) + QStringLiteral(" WHERE rowid = ?");
      for (qint64 rowid : rowids) db.execute(sql, {rowid});
    }
    const auto after = countTableRows(db);
    // Tables without deletions are compared as well. With 10 rows and 3 deletions 7 must remain;
    // if a trigger or a foreign key cascade removed further rows, the count would be lower and the
    // sweep would stop.
    for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
      qint64 deleted = 0;
      for (const auto& [table, rowids] : byTable)
        if (table == it.key()) deleted = rowids.size();
      const qint64 expected = it.value() - deleted;
      const qint64 actual = after.value(it.key());
      if (actual != expected)
        throw SweepInvariantViolation(QStringLiteral("%1 has %2 rows after round %3, expected %4")
                                          .arg(it.key())
                                          .arg(actual)
                                          .arg(pass)
                                          .arg(expected));
    }
    for (const auto& [table, rowids] : byTable) addCount(outcome.removedCounts, table, rowids.size());
  }
  // Reaching the limit is no failure in itself, as the last round may have cleared the rest; only
  // a further search that still finds rows is.
  if (pass == kMaxPasses && !findDanglingRows(db).isEmpty())
    throw SweepInvariantViolation(QStringLiteral("rows were still dangling after 8 rounds"));

  const auto repairs = findBrokenBoundaries(db);
  if (repairs.isEmpty()) return;
  const auto before = countTableRows(db);
  qint64 deletedBoundaries = 0;
  for (const auto& repair : repairs) {
    // Members a, b, c with b missing leave a and c in their order. When no member is left the
    // boundary is deleted, and its missing members are still counted.
    QStringList keep;
    for (const auto& member : repair.members)
      if (!repair.missingMembers.contains(member)) keep << member;
    if (keep.isEmpty()) {
      writes.deleteBoundary(repair.boundaryId);
      ++deletedBoundaries;
    } else {
      repairBoundaryNodeIds(db, writes, repair.boundaryId, keep);
    }
    outcome.boundaryMembers += repair.missingMembers.size();
  }
  const auto after = countTableRows(db);
  // The store's boundary writes stamp revisions and may add tombstones and vector entries.
  const QSet<QString> stampTables{QStringLiteral("maps"), QStringLiteral("deletions"),
                                  QStringLiteral("map_version_vectors")};
  for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
    if (stampTables.contains(it.key())) continue;
    // Only boundaries may shrink here, by exactly the number deleted above; rewriting a member
    // list must not change a row count.
    const qint64 expected = it.value() - (it.key() == QLatin1String("boundaries") ? deletedBoundaries : 0);
    const qint64 actual = after.value(it.key());
    if (actual != expected)
      throw SweepInvariantViolation(QStringLiteral("%1 has %2 rows after the boundary step, expected %3")
                                        .arg(it.key())
                                        .arg(actual)
                                        .arg(expected));
  }
  if (deletedBoundaries > 0) addCount(outcome.removedCounts, QStringLiteral("boundaries"), deletedBoundaries);
  // The writes went through callbacks, so the result is read back from the database.
  if (!findBrokenBoundaries(db).isEmpty())
    throw SweepInvariantViolation(QStringLiteral("boundaries still name missing nodes"));
}

} // namespace

// Only reads, and collects the rowids before runSweep deletes anything, so the order of the
// reference pairs does not affect what a round finds.
QList<DanglingRow> findDanglingRows(sql::Connection& db) {
  const auto columns = readTableColumns(db);
  QList<DanglingRow> rows;
  QSet<QPair<QString, qint64>> seen;
  for (const auto& pair : kReferencePairs) {
    const QString child = QLatin1String(pair.child), column = QLatin1String(pair.column);
    const QString parent = QLatin1String(pair.parent);
    // The column map comes from the database itself, so a pair naming a table or column it lacks
    // is skipped and does not fail in SQL.
    if (!has(columns, child, column) || !has(columns, parent, QStringLiteral("id"))) continue;
    // A null reference points nowhere on purpose and does not count as dangling.
    const QString sql = QStringLiteral("SELECT c.rowid AS rid FROM %1 c WHERE c.%2 IS NOT NULL AND NOT EXISTS (SELECT "
                                       "1 FROM %3 p WHERE p.id = c.%2)")
                            .arg(quotedIdentifier(child), quotedIdentifier(column), quotedIdentifier(parent));
    db.forEachRow(sql, {}, [&](const sql::Statement& row) { addOnce(rows, seen, child, row.integer(0)); });
  }
  const QString nodes = QStringLiteral("nodes");
  // The branch query names these columns directly and would fail to prepare without them.
  if (has(columns, nodes, QStringLiteral("parent_id")) && has(columns, nodes, QStringLiteral("node_type")) &&
      has(columns, nodes, QStringLiteral("sheet_id")) && has(columns, QStringLiteral("sheets"), QStringLiteral("root_node_id")))
    db.forEachRow(QString::fromLatin1(kBrokenBranchSql), {},
                  [&](const sql::Statement& row) { addOnce(rows, seen, nodes, row.integer(0)); });
  return rows;
}

QList<BoundaryRepair> findBrokenBoundaries(sql::Connection& db) {
  const auto columns = readTableColumns(db);
  if (!has(columns, QStringLiteral("boundaries"), QStringLiteral("node_ids_json")) ||
      !has(columns, QStringLiteral("nodes"), QStringLiteral("id")))
    return {};
  // Ids are loaded once, so each member costs a set lookup, not a query. The set spans all maps: a
  // member counts as present even if its node belongs to another map.
  QSet<QString> nodeIds;
  db.forEachRow(QStringLiteral("SELECT id FROM nodes"), {}, [&](const sql::Statement& row) { nodeIds.insert(row.text(0)); });
  QList<BoundaryRepair> repairs;
  db.forEachRow(QStringLiteral("SELECT id, node_ids_json FROM boundaries"), {}, [&](const sql::Statement& row) {
    const QStringList members = memberList(row.text(1));
    QStringList missing;
    for (const auto& member : members)
      if (!nodeIds.contains(member)) missing << member;
    if (!missing.isEmpty()) repairs.push_back({row.text(0), members, missing});
  });
  return repairs;
}

// Exceptions from the sweep do not reach the caller, which has to look at `failure` to tell a
// skipped sweep from one that found nothing.
SweepOutcome sweepDanglingRows(sql::Connection& db, const SweepBoundaryWrites& boundaryWrites) {
  SweepOutcome outcome;
  try {
    db.inTransaction([&] { runSweep(db, boundaryWrites, outcome); });
  } catch (...) {
    const auto error = std::current_exception();
    QString trace;
    try {
      // Throws the exception being handled again, only to read the stack trace if it is an
      // AppError; other types leave the trace empty.
      throw;
    } catch (const AppError& appError) {
      trace = appError.stackTrace();
    } catch (...) {
    }
    Log::error(QStringLiteral("[db] the v13 dangling-data sweep was skipped"), {}, error, trace);
    // A fresh outcome is returned because the shared one may already hold counts from rounds
    // before the failure.
    return SweepOutcome{.failure = error};
  }
  qint64 rows = 0;
  for (const auto& [table, n] : outcome.removedCounts) rows += n;
  // Both numbers are tested, since trimming members may remove no row at all; a sweep that changed
  // nothing logs nothing.
  if (rows > 0 || outcome.boundaryMembers > 0)
    Log::warn(QStringLiteral("[db] removed dangling rows"),
              {CountLogField(QStringLiteral("rows"), rows), CountLogField(QStringLiteral("tables"), outcome.removedCounts.size()),
               CountLogField(QStringLiteral("boundaryMembers"), outcome.boundaryMembers)});
  return outcome;
}

} // namespace corvane::schema
