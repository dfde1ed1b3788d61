/*
 * Applies a merge plan to the local database in one transaction, and can undo it later. Apply
 * translates the sender's origin ids into local ids through idMap_, then writes deletions,
 * additions, updates, parent moves and list edits in that order, noting in an AppliedImport what
 * was there before. Revert works from that record: it restores updated rows and removes added ones
 * only while they carry the version stamp the import wrote, so later edits survive. Both use
 * Writer, which announces the changed table with its writes.
 */
#include "sharing/merge_apply.h"

#include "app/log/errors.h"
#include "model/node_links.h"
#include "sharing/row_references.h"
#include "storage/schema/table_definitions.h"
#include "storage/schema/table_statements.h"
#include "storage/store/app_database.h"
#include "storage/store/id_chunks.h"

#include <QSet>
#include <QUuid>

#include <algorithm>
#include <array>
#include <deque>

namespace corvane {
namespace {

using sql::ChangeKind;
using sql::SqlArgs;
using sql::SqlRow;
using sql::SqlValue;

QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QString quoted(std::string_view name) { return schema::quotedIdentifier(schema::toQString(name)); }

QString tableName(const schema::TableDefinition& table) { return schema::toQString(table.name); }

// Columns that say something only about this copy: a peer never sets them.
bool isLocalOnly(std::string_view column) {
  // `id`, `ext_json` and `embedding` are set by the code below itself; taking them from the peer
  // as well would name a column twice in one statement.
  static constexpr std::array<std::string_view, 8> columns{"id",          "participant_id",    "rev_counter_next",
                                                           "shared_at",   "tombstone_horizon", "last_opened",
                                                           "ext_json",    "embedding"};
  return std::ranges::find(columns, column) != columns.end();
}

QString mapKeyColumn(const schema::TableDefinition& table) {
  return &table == &schema::kMapsTable ? QStringLiteral("id") : QStringLiteral("map_id");
}

std::optional<QString> textOf(const SqlValue& value) {
  const auto* text = std::get_if<QString>(&value);
  return text ? std::optional(*text) : std::nullopt;
}

// Booleans become 1 or 0, and an array or object is stored as its JSON text, so [1,2] becomes the
// string "[1,2]". JSON null becomes SQL NULL.
SqlValue sqlValueOf(const ShareRow& value) {
  if (value.is_null()) return {};
  if (value.is_boolean()) return qint64(value.get<bool>() ? 1 : 0);
  if (value.is_number_integer()) return value.get<qint64>();
  if (value.is_number_float()) return value.get<double>();
  if (value.is_string()) return QString::fromStdString(value.get_ref<const std::string&>());
  return QString::fromStdString(value.dump());
}

// A missing author reads as empty and a missing counter as 0, so rows without a stamp can still be
// compared.
VersionStamp stampOf(const SqlRow& row) {
  const SqlValue counter = row.value(QStringLiteral("rev_counter"));
  const auto* number = std::get_if<qint64>(&counter);
  return {textOf(row.value(QStringLiteral("rev_author"))).value_or(QString()), number ? *number : 0};
}

struct Column {
  QString name;
  SqlValue value;
};

// The columns of an incoming row as this copy stores them, or none when a reference the row cannot
// do without points at nothing here.
std::optional<std::vector<Column>> localColumnsOf(const schema::TableDefinition& table, const RowChange& change,
                                                  const QString& localMapId, const QHash<QString, QString>& idMap) {
  // Callers must have filled `idMap` first: a reference whose origin id is not in it counts as
  // pointing at nothing.
  std::vector<Column> columns;
  ShareRow unknown = ShareRow::object();
  const auto local = [&](const QString& origin) -> std::optional<QString> {
    const auto found = idMap.constFind(origin);
    return found == idMap.constEnd() ? std::nullopt : std::optional(found.value());
  };
  for (const auto& [key, value] : change.incoming.items()) {
    if (!table.column(key)) {
      // Columns that this schema does not have are collected and stored together in ext_json, so
      // their values are kept.
      unknown[key] = value;
      continue;
    }
    // origin_id and map_id are added after the loop, from the change and from the local map, not
    // from the sender's values.
    if (isLocalOnly(key) || key == "origin_id" || key == "map_id") continue;
    SqlValue stored;
    if (isReferenceColumn(table, key)) {
      const auto target = value.is_string() ? local(QString::fromStdString(value.get<std::string>())) : std::nullopt;
      // A required reference without a target gives up the whole row; an optional one is stored as
      // NULL.
      if (!target && isRequiredReference(table, key)) return std::nullopt;
      if (target) stored = *target;
    } else if (isIdListColumn(table, key) && value.is_string() && !value.get_ref<const std::string&>().empty()) {
      // Parsing without exceptions: text that is not valid JSON yields a value that is no array,
      // and is then stored unchanged.
      const auto list = nlohmann::json::parse(value.get<std::string>(), nullptr, false);
      if (list.is_array()) {
        nlohmann::json ids = nlohmann::json::array();
        // Ids that are unknown here drop out of the list and the rest keep their order:
        // ["a","b","c"] with no entry for "b" becomes the local ids of "a" and "c".
        for (const auto& element : list)
          if (element.is_string())
            if (const auto id = local(QString::fromStdString(element.get<std::string>()))) ids.push_back(id->toStdString());
        stored = QString::fromStdString(ids.dump());
      } else {
        stored = sqlValueOf(value);
      }
    } else if (&table == &schema::kNodesTable && key == "link" && value.is_string()) {
      const QString link = QString::fromStdString(value.get<std::string>());
      // A link to a node is rewritten to the local id, or becomes NULL when the node is unknown
      // here. Other links are stored in normalised form, or as NULL when they cannot be
      // normalised.
      if (const auto target = parseNodeLink(link)) {
        if (const auto id = local(*target)) stored = QStringLiteral("node:") + *id;
      } else if (const auto normal = normaliseLink(link)) {
        stored = *normal;
      }
    } else {
      stored = sqlValueOf(value);
    }
    columns.push_back({schema::toQString(key), std::move(stored)});
  }
  columns.push_back({QStringLiteral("origin_id"), change.originId});
  if (&table != &schema::kMapsTable) columns.push_back({QStringLiteral("map_id"), localMapId});
  if (!unknown.empty()) columns.push_back({QStringLiteral("ext_json"), QString::fromStdString(unknown.dump())});
  return columns;
}

// Works out the stamp a row carries after the write, which Revert later compares with the
// database. Columns that were not sent keep the earlier part: a row at counter 4 by A that
// receives only rev_counter 7 ends as A, 7.
VersionStamp writtenStampOf(const std::vector<Column>& columns, const VersionStamp& before) {
  VersionStamp stamp = before;
  for (const Column& column : columns) {
    if (column.name == QLatin1String("rev_author")) stamp.author = textOf(column.value).value_or(QString());
    if (column.name == QLatin1String("rev_counter")) {
      const auto* counter = std::get_if<qint64>(&column.value);
      stamp.counter = counter ? *counter : 0;
    }
  }
  return stamp;
}

// The plain statements of an apply or revert, each announcing the table it changed.
struct Writer {
  // Holds references to the database and its connection, so a Writer must not outlive the store it
  // was given.
  explicit Writer(AppDatabase& store) : db(store.connection()), database(store) {}

  QList<SqlRow> select(const QString& sql, const SqlArgs& args) { return db.selectRows(sql, args); }

  std::optional<SqlRow> rowById(const schema::TableDefinition& table, const QString& id) {
    const auto rows = select(QStringLiteral("SELECT * FROM ") + quoted(table.name) + QStringLiteral(" WHERE id = ?"), {id});
    return rows.isEmpty() ? std::nullopt : std::optional(rows.first());
  }

  // With `orIgnore` a row that collides with an existing one is skipped without an error; Revert
  // relies on this when it puts old rows back.
  void insert(const QString& table, const std::vector<Column>& columns, bool orIgnore = false) {
    QStringList names;
    SqlArgs args;
    for (const Column& column : columns) {
      names << schema::quotedIdentifier(column.name);
      args << column.value;
    }
    db.write(QStringLiteral("INSERT %1INTO %2 (%3) VALUES (%4)")
                  .arg(orIgnore ? QStringLiteral("OR IGNORE ") : QString(), schema::quotedIdentifier(table),
                       names.join(QStringLiteral(", ")), store::placeholders(qsizetype(columns.size()))),
              args, {table, ChangeKind::insert});
  }

  void update(const QString& table, const QString& id, const std::vector<Column>& columns) {
    // An UPDATE with an empty SET list would not be valid SQL.
    if (columns.empty()) return;
    QStringList sets;
    SqlArgs args;
    for (const Column& column : columns) {
      sets << schema::quotedIdentifier(column.name) + QStringLiteral(" = ?");
      args << column.value;
    }
    // The id goes last, to match the placeholder of the WHERE clause after those of the SET list.
    args << id;
    db.write(QStringLiteral("UPDATE %1 SET %2 WHERE id = ?").arg(schema::quotedIdentifier(table), sets.join(QStringLiteral(", "))),
              args, {table, ChangeKind::update});
  }

  void remove(const QString& table, const QString& id) {
    db.write(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(schema::quotedIdentifier(table)), {id},
              {table, ChangeKind::delete_});
  }

  void write(const QString& sql, const SqlArgs& args, const QString& table, ChangeKind kind) {
    db.write(sql, args, {table, kind});
  }

  sql::Connection& db;
  AppDatabase& database;
};

// Takes the stored row whole, with its id and the columns local to this copy, so a deleted row can
// come back exactly as it was.
std::vector<Column> columnsOf(const SqlRow& row) {
  std::vector<Column> columns;
  columns.reserve(size_t(row.size()));
  for (auto it = row.cbegin(); it != row.cend(); ++it) columns.push_back({it.key(), it.value()});
  return columns;
}

// Good for a single run(): the result is moved out at the end. It holds the plan and the earlier
// import by reference, so both must live until run() returns.
class Apply {
 public:
  Apply(AppDatabase& database, const MergePlan& plan, const AppliedImport* earlier)
      : writer_(database), plan_(plan), earlier_(earlier) {}

  AppliedImport run() {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    result_.plan = plan_;
    result_.isNewMap = plan_.isNewMap;
    // An existing map keeps its id. Repeating an import that had created a map reuses the id from
    // that time, and otherwise the map gets a new one.
    result_.localMapId = plan_.localMapId                      ? *plan_.localMapId
                         : earlier_ && earlier_->isNewMap ? earlier_->localMapId
                                                          : newId();
    const QString& mapId = result_.localMapId;
    AppDatabase& database = writer_.database;
    database.connection().inTransaction([&] {
      std::optional<QString> ownParticipant;
      if (!plan_.isNewMap) {
        // The vector and the peer entry are read before anything is written, because raiseVector()
        // and upsertSyncPeer() change them and Revert needs the old values.
        result_.priorVector = database.loadVersionVector(mapId);
        for (const schema::DbSyncPeer& peer : database.syncPeersOfMap(mapId))
          if (peer.peerParticipantId == plan_.senderParticipantId) {
            result_.priorPeerSyncedAt = peer.lastSyncedAt;
            result_.priorPeerVectorJson = peer.peerVectorJson;
          }
        const auto maps = writer_.select(QStringLiteral("SELECT participant_id FROM maps WHERE id = ?"), {mapId});
        if (!maps.isEmpty()) ownParticipant = textOf(maps.first().value(QStringLiteral("participant_id")));
      }
      // Has to be complete before the first row is written, so that a row can refer to one that
      // comes later in the plan.
      buildIdMap();
      writeDeletions();
      for (const RowChange& change : plan_.adds) writeAddition(change);
      for (const RowChange& change : plan_.updates) writeUpdate(change);
      moveParents();
      // Must follow the updates: idMap_ was filled before the deletions, so a list that an update
      // has just written can still name a deleted node.
      dropDeletedNodesFromLists();
      // A version vector states that the edits up to a counter have been received, which an import
      // of part of a map cannot claim.
      if (plan_.wholeMap) raiseVector(ownParticipant);
      database.upsertSyncPeer(now, mapId, plan_.senderParticipantId, plan_.senderVector);
      database.markMapShared(mapId, now);
    });
    return std::move(result_);
  }

 private:
  void buildIdMap() {
    idMap_.insert(plan_.mapOriginId, result_.localMapId);
    if (!plan_.isNewMap) {
      for (const schema::TableDefinition* table : schema::kSyncedTables) {
        const auto rows = writer_.select(QStringLiteral("SELECT id, origin_id FROM ") + quoted(table->name) +
                                             QStringLiteral(" WHERE ") + mapKeyColumn(*table) + QStringLiteral(" = ?"),
                                         {result_.localMapId});
        for (const SqlRow& row : rows) {
          const QString id = textOf(row.value(QStringLiteral("id"))).value_or(QString());
          // A row without an origin id is entered under its own id, so it can still be found by
          // that.
          idMap_.insert(textOf(row.value(QStringLiteral("origin_id"))).value_or(id), id);
        }
      }
    }
    for (const RowChange& change : plan_.adds) {
      // The map row is already in idMap_ from the first line. Without this skip it would count as
      // present before, and writeAddition() would leave it out.
      if (change.table == "maps" && change.originId == plan_.mapOriginId) continue;
      // Already here: a redo of an import whose added row was edited since and kept by the revert.
      if (idMap_.contains(change.originId)) {
        presentBefore_.insert(change.originId);
        continue;
      }
      // A repeated import gives a row the local id it had the first time, taken from the earlier
      // record; rows not found there get a new id.
      const QString earlierId = earlier_ ? earlier_->additionIds.value(change.originId) : QString();
      idMap_.insert(change.originId, earlierId.isEmpty() ? newId() : earlierId);
    }
  }

  void writeDeletions() {
    for (const RowDeletion& deletion : plan_.deletes) {
      const schema::TableDefinition* table = syncedTableNamed(deletion.table);
      if (!table) continue;
      if (auto row = writer_.rowById(*table, deletion.localId)) {
        // The full row is saved before it is removed, since Revert has no other source for it.
        result_.deletedRows.push_back({deletion.table, deletion.localId, std::move(*row), {}});
        writer_.remove(tableName(*table), deletion.localId);
      }
      // Written even when the row was already gone here.
      if (deletion.tombstone) writeTombstone(deletion);
    }
  }

  // The received deletion is kept here, so it travels on to copies that have not seen it.
  void writeTombstone(const RowDeletion& deletion) {
    // An existing record for the same row is replaced, not joined by a second one; the old one
    // goes into the result so that Revert can put it back.
    removeTombstone(deletion.table, deletion.originId);
    const QString id = newId();
    writer_.insert(QStringLiteral("deletions"),
                   {{QStringLiteral("id"), id},
                    {QStringLiteral("map_id"), result_.localMapId},
                    {QStringLiteral("table_name"), QString::fromStdString(deletion.table)},
                    {QStringLiteral("origin_id"), deletion.originId},
                    {QStringLiteral("rev_author"), deletion.tombstone->stamp.author},
                    {QStringLiteral("rev_counter"), deletion.tombstone->stamp.counter},
                    {QStringLiteral("deleted_at"), deletion.tombstone->deletedAt.toSecsSinceEpoch()}});
    // Revert deletes the new record by this id.
    result_.writtenTombstoneIds.push_back(id);
  }

  void removeTombstone(const std::string& table, const QString& origin) {
    const auto rows = writer_.select(
        QStringLiteral("SELECT * FROM deletions WHERE map_id = ? AND table_name = ? AND origin_id = ?"),
        {result_.localMapId, QString::fromStdString(table), origin});
    if (rows.isEmpty()) return;
    writer_.remove(QStringLiteral("deletions"), textOf(rows.first().value(QStringLiteral("id"))).value_or(QString()));
    result_.removedTombstones.push_back(rows.first());
  }

  void writeAddition(const RowChange& change) {
    const schema::TableDefinition* table = syncedTableNamed(change.table);
    // A row that was kept by an earlier revert holds local edits, so the addition does not write
    // over it.
    if (!table || presentBefore_.contains(change.originId)) return;
    const QString localId = idMap_.value(change.originId);
    auto columns = localColumnsOf(*table, change, result_.localMapId, idMap_);
    if (!columns) {
      // Rows after it that need it are left out as well, and others do not point at a row that
      // was never written.
      idMap_.remove(change.originId);
      return;
    }
    if (table == &schema::kNodesTable) attachToSheetRootWhenParentIsMissing(change, localId, *columns);
    // localColumnsOf() leaves the id out because updates must not set it; an insert needs it.
    columns->insert(columns->begin(), {QStringLiteral("id"), localId});
    writer_.insert(tableName(*table), *columns);
    // The stamp is what Revert uses to tell whether the row was edited after the import. The prior
    // row stays empty, as there was none.
    result_.addedRows.push_back({change.table, localId, {}, writtenStampOf(*columns, {})});
    result_.additionIds.insert(change.originId, localId);
    // The row exists again, so the record that says it was deleted has to go.
    if (change.revivesTombstone) removeTombstone(change.table, change.originId);
  }

  void writeUpdate(const RowChange& change) {
    const schema::TableDefinition* table = syncedTableNamed(change.table);
    if (!table) return;
    const QString localId = idMap_.value(change.originId);
    if (localId.isEmpty()) return;
    // Read before the update, both to save it for Revert and to see whether the node's content
    // changes.
    auto prior = writer_.rowById(*table, localId);
    if (!prior) return;
    auto columns = localColumnsOf(*table, change, result_.localMapId, idMap_);
    if (!columns) return;
    if (table == &schema::kNodesTable) attachToSheetRootWhenParentIsMissing(change, localId, *columns);
    // Clears the embedding with the same statement that changes the content it was made from.
    if (table == &schema::kNodesTable && describesOtherContent(*prior, *columns))
      columns->push_back({QStringLiteral("embedding"), SqlValue()});
    writer_.update(tableName(*table), localId, *columns);
    // Has to be worked out before the next statement moves the prior row away.
    const VersionStamp written = writtenStampOf(*columns, stampOf(*prior));
    result_.updatedRows.push_back({change.table, localId, std::move(*prior), written});
  }

  // A node whose parent is not written here goes under its sheet's root, where a child of a
  // deleted node goes, rather than standing as a second root.
  void attachToSheetRootWhenParentIsMissing(const RowChange& change, const QString& localId, std::vector<Column>& columns) {
    // A node sent without a parent is a root by intent and stays one. What follows concerns a
    // parent that was sent but came out as NULL because it is unknown here.
    const auto parentIn = change.incoming.find("parent_id");
    if (parentIn == change.incoming.end() || !parentIn->is_string()) return;
    const auto parent = std::ranges::find(columns, QStringLiteral("parent_id"), &Column::name);
    const auto sheet = std::ranges::find(columns, QStringLiteral("sheet_id"), &Column::name);
    if (parent == columns.end() || !sql::isNull(parent->value) || sheet == columns.end()) return;
    const auto roots = writer_.select(QStringLiteral("SELECT root_node_id FROM sheets WHERE id = ?"), {sheet->value});
    // When the sheet is not found, the node's parent simply stays NULL.
    if (roots.isEmpty()) return;
    const SqlValue root = roots.first().value(QStringLiteral("root_node_id"));
    // A node that is itself the sheet's root is left alone, as it would otherwise become its own
    // parent.
    if (root != SqlValue(localId)) parent->value = root;
  }

  // The embedding stands for the node's text, note and details; a change of any makes it stale.
  static bool describesOtherContent(const SqlRow& prior, const std::vector<Column>& columns) {
    // Looks only at the columns that were received, so a content column missing from the change
    // counts as unchanged.
    return std::ranges::any_of(columns, [&](const Column& column) {
      const bool content = column.name == QLatin1String("node_text") || column.name == QLatin1String("note_html") ||
                           column.name == QLatin1String("detail_html");
      return content && prior.value(column.name) != column.value;
    });
  }

  void moveParent(const QString& nodeId, const std::optional<QString>& oldParent, const std::optional<QString>& parent) {
    writer_.write(QStringLiteral("UPDATE nodes SET parent_id = ? WHERE id = ?"),
                  {parent ? SqlValue(*parent) : SqlValue(), nodeId}, QStringLiteral("nodes"), ChangeKind::update);
    // Both parents are recorded: the old one to return to, the new one so that Revert can see
    // whether the node has been moved again since.
    result_.parentMoves.push_back({nodeId, oldParent, parent});
  }

  void moveParents() {
    // These moves come before the loop breaks, which then read the parent as it stands after them.
    for (const Reparent& reparent : plan_.reparents) moveParent(reparent.localId, reparent.oldParentId, reparent.newParentId);
    // Both copies put the same node under its sheet's root; the move is no edit of its own.
    for (const LoopBreak& loopBreak : plan_.loopBreaks) {
      const QString nodeId = idMap_.value(loopBreak.originId);
      if (nodeId.isEmpty()) continue;
      // A missing or unknown root leaves nothing to hang the node under, so its parent becomes
      // NULL.
      const std::optional<QString> root =
          loopBreak.rootOriginId && idMap_.contains(*loopBreak.rootOriginId)
              ? std::optional(idMap_.value(*loopBreak.rootOriginId))
              : std::nullopt;
      // The root cannot go below itself.
      if (root == nodeId) continue;
      const auto rows = writer_.select(QStringLiteral("SELECT parent_id FROM nodes WHERE id = ?"), {nodeId});
      if (rows.isEmpty()) continue;
      moveParent(nodeId, textOf(rows.first().value(QStringLiteral("parent_id"))), root);
    }
  }

  // A group or summary keeps no member this import deleted; the copy that deleted it dropped it
  // too, without a stamp, so neither copy's list names a node that is gone.
  void dropDeletedNodesFromLists() {
    QSet<QString> deleted;
    for (const PriorRow& row : result_.deletedRows)
      if (row.table == "nodes") deleted.insert(row.id);
    if (deleted.isEmpty()) return;
    const auto prune = [&](const schema::TableDefinition& table, const QString& column) {
      // Both places of %1 and the table name are filled in by one arg() call; the map id is bound
      // as a parameter.
      const auto rows = writer_.select(QStringLiteral("SELECT id, %1 FROM %2 WHERE map_id = ? AND %1 IS NOT NULL")
                                           .arg(schema::quotedIdentifier(column), quoted(table.name)),
                                       {result_.localMapId});
      for (const SqlRow& row : rows) {
        const SqlValue before = row.value(column);
        const auto list = nlohmann::json::parse(textOf(before).value_or(QString()).toStdString(), nullptr, false);
        if (!list.is_array()) continue;
        nlohmann::json kept = nlohmann::json::array();
        for (const auto& element : list)
          if (!element.is_string() || !deleted.contains(QString::fromStdString(element.get<std::string>())))
            kept.push_back(element);
        // An unchanged length means that nothing was dropped, so the row is neither written nor
        // recorded. With "n2" deleted, ["n1","n2","n3"] becomes ["n1","n3"] and is written.
        if (kept.size() == list.size()) continue;
        const SqlValue after = QString::fromStdString(kept.dump());
        const QString id = textOf(row.value(QStringLiteral("id"))).value_or(QString());
        writer_.update(tableName(table), id, {{column, after}});
        // The text after pruning is kept beside the text before it, because Revert restores the
        // list only while it still reads like this.
        result_.listEdits.push_back({std::string(table.name), id, column, before, after});
      }
    };
    prune(schema::kBoundariesTable, QStringLiteral("node_ids_json"));
    prune(schema::kNodesTable, QStringLiteral("summary_of_json"));
  }

  // Our own entry stays ours: a peer cannot claim edits of this copy that it never made.
  void raiseVector(const std::optional<QString>& ownParticipant) {
    QList<VersionVector::Entry> raised;
    for (const auto& [participant, counter] : plan_.mergedVector.entries()) {
      // With a prior counter of 5, a merged 8 is written and recorded, while a merged 5 is passed
      // over. For a new map there is no own participant and the prior vector is empty.
      if (participant == ownParticipant || counter <= result_.priorVector.counterOf(participant)) continue;
      writer_.write(QStringLiteral("INSERT INTO map_version_vectors (map_id, participant_id, max_counter) VALUES (?, ?, "
                                   "?) ON CONFLICT(map_id, participant_id) DO UPDATE SET max_counter = "
                                   "MAX(max_counter, excluded.max_counter)"),
                    {result_.localMapId, participant, counter}, QStringLiteral("map_version_vectors"),
                    ChangeKind::insert);
      raised.append({participant, counter});
    }
    // Holds just the entries that were raised, with the counters written, so lowerVector() leaves
    // the others alone.
    result_.raisedVector = VersionVector::fromCounts(raised);
  }

  Writer writer_;
  const MergePlan& plan_;
  // Null unless an import is being repeated; then it supplies the ids used the first time.
  const AppliedImport* earlier_;
  AppliedImport result_;
  // Origin id to local id, for the map itself, the rows already here and the rows being added. An
  // addition that cannot be written is taken out again.
  QHash<QString, QString> idMap_;
  // Origin ids of planned additions whose row was here before this run.
  QSet<QString> presentBefore_;
};

// Undoes one recorded import. The record is held by reference and must live until run() returns.
class Revert {
 public:
  Revert(AppDatabase& database, const AppliedImport& applied) : writer_(database), applied_(applied) {}

  RevertOutcome run() {
    writer_.database.connection().inTransaction([&] {
      restoreUpdatedRows();
      // The rows return under their old ids; where a row with that id exists again, the existing
      // one stays.
      for (const PriorRow& deleted : applied_.deletedRows)
        writer_.insert(QString::fromStdString(deleted.table), columnsOf(deleted.row), true);
      for (const QString& id : applied_.writtenTombstoneIds) writer_.remove(QStringLiteral("deletions"), id);
      for (const SqlRow& tombstone : applied_.removedTombstones)
        writer_.insert(QStringLiteral("deletions"), columnsOf(tombstone), true);
      // Runs backwards because a node can have moved twice. After A to B and B to C, undoing the
      // last move first leads to B and then to A; going forwards, the first check would find C
      // instead of B and the node would end at B. IS is used because = never matches a NULL
      // parent.
      for (auto it = applied_.parentMoves.crbegin(); it != applied_.parentMoves.crend(); ++it)
        writer_.write(QStringLiteral("UPDATE nodes SET parent_id = ? WHERE id = ? AND parent_id IS ?"),
                      {it->oldParentId ? SqlValue(*it->oldParentId) : SqlValue(), it->nodeId,
                       it->newParentId ? SqlValue(*it->newParentId) : SqlValue()},
                      QStringLiteral("nodes"), ChangeKind::update);
      // A list that was edited after the import no longer equals `after`, so the statement matches
      // no row and the edit stays.
      for (const ListEdit& edit : applied_.listEdits)
        writer_.write(QStringLiteral("UPDATE %1 SET %2 = ? WHERE id = ? AND %2 IS ?")
                          .arg(schema::quotedIdentifier(QString::fromStdString(edit.table)),
                               schema::quotedIdentifier(edit.column)),
                      {edit.before, edit.id, edit.after}, QString::fromStdString(edit.table), ChangeKind::update);
      // Comes after the restores because it reads the references as they now stand: an updated row
      // that pointed at an added one would otherwise still hold it in place.
      const bool mapRemoved = removeAddedRows();
      if (mapRemoved) {
        forgetMap();
        // Leaves only the transaction's function. With the map gone there is no vector or peer
        // entry left to restore.
        return;
      }
      lowerVector();
      restorePeer();
    });
    return outcome_;
  }

 private:
  bool stillHolds(const PriorRow& written) {
    // The table lookup needs no check, since Apply records a row only after finding its table by
    // the same name.
    const schema::TableDefinition* table = syncedTableNamed(written.table);
    const auto rows = writer_.select(QStringLiteral("SELECT rev_author, rev_counter FROM ") + quoted(table->name) +
                                         QStringLiteral(" WHERE id = ?"),
                                     {written.id});
    // False when the row is gone as well as when its author or counter differs.
    return !rows.isEmpty() && stampOf(rows.first()) == written.writtenStamp;
  }

  void restoreUpdatedRows() {
    for (const PriorRow& updated : applied_.updatedRows) {
      if (!stillHolds(updated)) {
        ++outcome_.keptRows;
        continue;
      }
      std::vector<Column> columns = columnsOf(updated.row);
      // The id selects the row in the WHERE clause and does not change, so it is not among the
      // columns to set.
      std::erase_if(columns, [](const Column& c) { return c.name == QLatin1String("id"); });
      writer_.update(QString::fromStdString(updated.table), updated.id, columns);
    }
  }

  // Rows of several tables share one set, so the table is part of the key, as in nodes/abc.
  static QString keyOf(std::string_view table, const QString& id) {
    return schema::toQString(table) + QLatin1Char('/') + id;
  }

  // Every row of the map with the rows it refers to, as table/id keys.
  QHash<QString, QStringList> referencesOfMap() {
    QHash<QString, QStringList> references;
    for (const schema::TableDefinition* table : schema::kSyncedTables) {
      QStringList columns;
      for (const schema::ColumnDefinition& column : table->columns)
        if (isReferenceColumn(*table, column.name)) columns << schema::toQString(column.name);
      // A table without reference columns gets no entries: its rows cannot hold others in place.
      if (columns.isEmpty()) continue;
      const auto rows = writer_.select(QStringLiteral("SELECT id, %1 FROM %2 WHERE map_id = ?")
                                           .arg(columns.join(QStringLiteral(", ")), quoted(table->name)),
                                       {applied_.localMapId});
      for (const SqlRow& row : rows) {
        QStringList targets;
        // A reference that is NULL gives no target.
        for (const QString& column : columns)
          if (const auto target = textOf(row.value(column)))
            targets << keyOf(referenceTarget(column.toStdString()).name, *target);
        references.insert(keyOf(table->name, textOf(row.value(QStringLiteral("id"))).value_or(QString())), targets);
      }
    }
    return references;
  }

  // Added rows go unless written since, or referred to by a row that stays; true when the map row
  // of a new map went with them.
  bool removeAddedRows() {
    QSet<QString> removing;
    for (const PriorRow& added : applied_.addedRows) {
      if (stillHolds(added)) removing.insert(keyOf(added.table, added.id));
      else ++outcome_.keptRows;
    }
    // Spares reading the references of the whole map when nothing is to be removed.
    if (removing.isEmpty()) return false;
    const QHash<QString, QStringList> references = referencesOfMap();
    std::deque<QString> staying;
    for (auto it = references.cbegin(); it != references.cend(); ++it)
      if (!removing.contains(it.key())) staying.push_back(it.key());
    // Spreads from the staying rows to what they refer to. If an added child was edited since, it
    // stays, so its added parent is taken out of `removing` and stays too, and then whatever that
    // parent refers to.
    while (!staying.empty()) {
      const QString key = staying.front();
      staying.pop_front();
      for (const QString& target : references.value(key)) {
        // remove() is true only the first time for a key, so a rescued row is counted and queued
        // once, and references that form a loop still come to an end.
        if (!removing.remove(target)) continue;
        ++outcome_.keptRows;
        staying.push_back(target);
      }
    }
    bool mapRemoved = false;
    // Goes against the order of writing, so rows added late are removed before those added ahead
    // of them.
    for (auto it = applied_.addedRows.crbegin(); it != applied_.addedRows.crend(); ++it) {
      if (!removing.contains(keyOf(it->table, it->id))) continue;
      writer_.remove(QString::fromStdString(it->table), it->id);
      mapRemoved = mapRemoved || it->table == "maps";
    }
    return mapRemoved;
  }

  // A new map that went whole leaves no sharing state behind.
  void forgetMap() {
    // The names are fixed here, so they can go into the statement directly; the map id is bound.
    for (const char* table : {"map_version_vectors", "sync_peers", "deletions"})
      writer_.write(QStringLiteral("DELETE FROM %1 WHERE map_id = ?").arg(QLatin1String(table)), {applied_.localMapId},
                    QString::fromLatin1(table), ChangeKind::delete_);
  }

  // Only the entries the import raised, and only while they hold what it wrote.
  void lowerVector() {
    for (const auto& [participant, written] : applied_.raisedVector.entries()) {
      const qint64 prior = applied_.priorVector.counterOf(participant);
      // The values for the WHERE clause, in order; the UPDATE puts the old counter in front of
      // them for its SET.
      const SqlArgs key{applied_.localMapId, participant, written};
      // If the import raised a counter from 5 to 8, it returns to 5 only while it still reads 8;
      // at 9 nothing matches. With a prior of 0 there is no value to return to, so the entry is
      // deleted.
      if (prior > 0)
        writer_.write(QStringLiteral("UPDATE map_version_vectors SET max_counter = ? WHERE map_id = ? AND "
                                     "participant_id = ? AND max_counter = ?"),
                      SqlArgs{prior} + key, QStringLiteral("map_version_vectors"), ChangeKind::update);
      else
        writer_.write(QStringLiteral("DELETE FROM map_version_vectors WHERE map_id = ? AND participant_id = ? AND "
                                     "max_counter = ?"),
                      key, QStringLiteral("map_version_vectors"), ChangeKind::delete_);
    }
  }

  void restorePeer() {
    const QString& sender = applied_.plan.senderParticipantId;
    // No earlier sync time was recorded for the sender, so the entry made by the import is removed
    // instead of restored.
    if (!applied_.priorPeerSyncedAt) {
      writer_.write(QStringLiteral("DELETE FROM sync_peers WHERE map_id = ? AND peer_participant_id = ?"),
                    {applied_.localMapId, sender}, QStringLiteral("sync_peers"), ChangeKind::delete_);
      return;
    }
    // A missing or unreadable earlier vector is restored as an empty one, without failing the
    // revert.
    const auto json = nlohmann::json::parse(applied_.priorPeerVectorJson.value_or(QStringLiteral("{}")).toStdString(),
                                            nullptr, false);
    writer_.database.upsertSyncPeer(*applied_.priorPeerSyncedAt, applied_.localMapId, sender,
                                     json.is_object() ? VersionVector::fromJson(json) : VersionVector());
  }

  Writer writer_;
  const AppliedImport& applied_;
  RevertOutcome outcome_;
};

} // namespace

AppliedImport applyMergePlanNow(AppDatabase& database, const MergePlan& plan, const AppliedImport* earlier) {
  // A refused plan is turned down before the database is touched, so no part of it can be written.
  if (plan.refusal) throw StateError(QStringLiteral("this plan was refused: ") + refusalReasonText(*plan.refusal));
  return Apply(database, plan, earlier).run();
}

RevertOutcome revertShareImportNow(AppDatabase& database, const AppliedImport& applied) {
  return Revert(database, applied).run();
}

} // namespace corvane
