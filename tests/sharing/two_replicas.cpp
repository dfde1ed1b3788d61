/*
 * Drives a whole copy of the application's storage and sharing code, so a test can edit a map in
 * one copy, carry it as sealed bytes to another and compare what both hold. Edits first turn
 * origin ids into this copy's local ids, then go through the map's undo history or through one
 * stamped store write. Sharing and receiving run the build, seal, open, check, plan and apply
 * steps one after another, waiting for each, and imports take their queue from the same undo
 * histories as the node edits. For comparison, rows are turned back into text keyed by origin id,
 * since local ids may differ between copies.
 */
#include "two_replicas.h"

#include "share_test_support.h"
#include "support/await_task.h"
#include "support/temp_database.h"

#include "model/commands/add_child_node_command.h"
#include "model/commands/delete_node_command.h"
#include "model/commands/rename_node_command.h"
#include "sharing/merge_jobs.h"
#include "sharing/merge_planning.h"
#include "sharing/separate_copy.h"
#include "sharing/share_file.h"
#include "sharing/share_transfer_build.h"
#include "sharing/transfer_validation.h"
#include "sharing/wire_row.h"
#include "storage/schema/table_definitions.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

// Sealing and opening both use these credentials, so any replica can open another's file. A file
// sealed under a different password has to be sealed again before receive() can take it.
const ShareCredentials kCredentials{QStringLiteral("shared secret"), std::nullopt};

// Gives an empty string for NULL and for any value that is not text, so callers cannot tell those
// apart from stored empty text. node() relies on this to recognise a root by its parent_id.
QString textOf(const sql::SqlValue& value) {
  const auto* text = std::get_if<QString>(&value);
  return text ? *text : QString();
}

qint64 nowSeconds() { return QDateTime::currentSecsSinceEpoch(); }

} // namespace

// Goes by the schema's table list, and a table missing from one side counts as empty. The first
// pass reports rows missing from b and rows that differ; the second adds only rows missing from a,
// so a differing row is named once. With {x:1, y:2} against {y:3, z:4} the lines are: x only in
// the first, y differs, z only in the second.
QStringList differencesBetween(const ComparableRows& a, const ComparableRows& b) {
  QStringList lines;
  for (const auto* table : schema::kSyncedTables) {
    const std::string name(table->name);
    const auto empty = std::map<QString, std::string>();
    const auto& left = a.contains(name) ? a.at(name) : empty;
    const auto& right = b.contains(name) ? b.at(name) : empty;
    // The arg() calls take all their values at once and substitute them in a single pass, so a row
    // text that itself contains "%1" is not expanded again.
    for (const auto& [origin, row] : left) {
      const auto other = right.find(origin);
      if (other == right.end())
        lines << QStringLiteral("%1 %2 only in the first: %3").arg(QString::fromStdString(name), origin, QString::fromStdString(row));
      else if (other->second != row)
        lines << QStringLiteral("%1 %2 differs:\n  %3\n  %4")
                     .arg(QString::fromStdString(name), origin, QString::fromStdString(row),
                          QString::fromStdString(other->second));
    }
    for (const auto& [origin, row] : right)
      if (!left.contains(origin))
        lines << QStringLiteral("%1 %2 only in the second: %3").arg(QString::fromStdString(name), origin, QString::fromStdString(row));
  }
  return lines;
}

// Members are initialised in declaration order, so the directory and key slot exist before the
// instance that uses them. The key is set before the documents and histories are built, and the
// histories come last because they are built from the documents. Destruction runs the other way,
// which removes the temporary directory after everything that works in it.
Replica::Replica() : instance_(keys_, [this] { return directory_.path(); }), store_(instance_) {
  keys_.set(MasterKey(TempDatabase::key()));
  documents_ = std::make_unique<MapDocumentProvider>(store_);
  histories_ = std::make_unique<UndoHistories>(store_, *documents_);
}

Replica::~Replica() = default;

// Adds no stamp of its own. The edits below therefore call it from inside writeStamped; a bare
// call changes a row without marking it as edited.
void Replica::sql(const QString& statement, const sql::SqlArgs& args) { store_.connection().execute(statement, args); }

QString Replica::mapIdOf(const QString& mapOrigin) {
  // A map without an origin_id is its own origin. A map with id "x7" and origin_id "m1" is found
  // as "m1" but not as "x7". An unknown map gives an empty string rather than an error.
  const auto rows = store_.selectRows(QStringLiteral("SELECT id FROM maps WHERE origin_id = ? OR (origin_id IS NULL AND id = ?)"),
                                      {mapOrigin, mapOrigin});
  return rows.isEmpty() ? QString() : textOf(rows.first().value(QStringLiteral("id")));
}

// The table name is spliced into the statement because SQL cannot bind identifiers, so it must be
// a fixed name from the schema. A row "n5" without origin_id and a row "n9" with origin_id "n5"
// both answer to "n5"; the map_id condition keeps rows of other maps with the same origin out.
QString Replica::localIdOf(const QString& mapOrigin, const QString& table, const QString& origin) {
  const auto rows = store_.selectRows(
      QStringLiteral("SELECT id FROM %1 WHERE map_id = ? AND COALESCE(origin_id, id) = ?").arg(table),
      {mapIdOf(mapOrigin), origin});
  return rows.isEmpty() ? QString() : textOf(rows.first().value(QStringLiteral("id")));
}

// The reverse of localIdOf, but a missing row gives nullopt instead of an empty string, so node()
// can fall back to something else.
std::optional<QString> Replica::originOfLocal(const QString& mapOrigin, const QString& table, const QString& localId) {
  const auto rows = store_.selectRows(
      QStringLiteral("SELECT COALESCE(origin_id, id) AS origin FROM %1 WHERE map_id = ? AND id = ?").arg(table),
      {mapIdOf(mapOrigin), localId});
  if (rows.isEmpty()) return std::nullopt;
  return textOf(rows.first().value(QStringLiteral("origin")));
}

// Reads the whole map document and searches it, because the commands need a full MapNode and not
// just an id. An unknown node throws, which stops the test at the mistaken name instead of pushing
// a command for nothing.
MapNode Replica::loadNode(const QString& mapId, const QString& nodeId) {
  for (const MapNode& node : store_.loadMapDocument(mapId).nodes)
    if (node.id == nodeId) return node;
  throw std::runtime_error("no such node");
}

// The parent is loaded for its local id and its sheet, as the child has to lie on the same sheet.
// The returned local id also serves as the origin id for as long as the row has no origin_id.
QString Replica::addChild(const QString& mapOrigin, const QString& parentOrigin, const QString& text) {
  const QString mapId = mapIdOf(mapOrigin);
  const MapNode parent = loadNode(mapId, localIdOf(mapOrigin, QStringLiteral("nodes"), parentOrigin));
  MapNode node;
  node.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
  node.mapId = mapId;
  node.sheetId = parent.sheetId;
  node.parentId = parent.id;
  node.text = text;
  node.positionX = 10;
  node.positionY = 20;
  node.createdAt = QDateTime::fromSecsSinceEpoch(nowSeconds(), Qt::UTC);
  node.modifiedAt = node.createdAt;
  histories_->history(mapId).push(std::make_shared<AddChildNodeCommand>(store_, node));
  return node.id;
}

// The node is loaded afresh just before the push, so the command is given its state from before
// this edit. remove() does the same.
void Replica::rename(const QString& mapOrigin, const QString& nodeOrigin, const QString& text) {
  const QString mapId = mapIdOf(mapOrigin);
  const MapNode node = loadNode(mapId, localIdOf(mapOrigin, QStringLiteral("nodes"), nodeOrigin));
  histories_->history(mapId).push(std::make_shared<RenameNodeCommand>(store_, node, text));
}

// Nothing is pushed on the undo history, so a following undo() acts on the last pushed command and
// not on this move. Both origins must exist in this copy, since no loadNode call checks them here.
void Replica::move(const QString& mapOrigin, const QString& nodeOrigin, const QString& newParentOrigin) {
  const QString mapId = mapIdOf(mapOrigin);
  const QString id = localIdOf(mapOrigin, QStringLiteral("nodes"), nodeOrigin);
  const QString parent = localIdOf(mapOrigin, QStringLiteral("nodes"), newParentOrigin);
  store_.writeStamped(QStringLiteral("nodes"), mapId, {id}, [&] {
    sql(QStringLiteral("UPDATE nodes SET parent_id = ?, modified_at = ? WHERE id = ?"), {parent, nowSeconds(), id});
  });
}

void Replica::remove(const QString& mapOrigin, const QString& nodeOrigin) {
  const QString mapId = mapIdOf(mapOrigin);
  const MapNode node = loadNode(mapId, localIdOf(mapOrigin, QStringLiteral("nodes"), nodeOrigin));
  histories_->history(mapId).push(std::make_shared<DeleteNodeCommand>(store_, node));
}

void Replica::undo(const QString& mapOrigin) { histories_->history(mapIdOf(mapOrigin)).undo(); }

void Replica::redo(const QString& mapOrigin) { histories_->history(mapIdOf(mapOrigin)).redo(); }

// Sheet titles and edge labels, like moves, bypass the undo history.
void Replica::renameSheet(const QString& mapOrigin, const QString& sheetOrigin, const QString& title) {
  const QString id = localIdOf(mapOrigin, QStringLiteral("sheets"), sheetOrigin);
  store_.writeStamped(QStringLiteral("sheets"), mapIdOf(mapOrigin), {id},
                      [&] { sql(QStringLiteral("UPDATE sheets SET title = ? WHERE id = ?"), {title, id}); });
}

void Replica::relabel(const QString& mapOrigin, const QString& edgeOrigin, const QString& label) {
  const QString id = localIdOf(mapOrigin, QStringLiteral("edges"), edgeOrigin);
  store_.writeStamped(QStringLiteral("edges"), mapIdOf(mapOrigin), {id},
                      [&] { sql(QStringLiteral("UPDATE edges SET label = ? WHERE id = ?"), {label, id}); });
}

QString Replica::addMapChat(const QString& mapOrigin, const QString& content) {
  const QString mapId = mapIdOf(mapOrigin);
  const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
  // The id is made before the insert because writeStamped takes the ids of the affected rows along
  // with the function that writes them.
  store_.writeStamped(QStringLiteral("map_chat_messages"), mapId, {id}, [&] {
    sql(QStringLiteral("INSERT INTO map_chat_messages (id, map_id, role, content, created_at) VALUES (?, ?, 'user', ?, ?)"),
        {id, mapId, content, nowSeconds()});
  });
  return id;
}

QByteArray Replica::share(const QString& mapOrigin, const QStringList& anchorOrigins) {
  QStringList anchors;
  for (const QString& origin : anchorOrigins) anchors << localIdOf(mapOrigin, QStringLiteral("nodes"), origin);
  ShareTransfer transfer = awaitTask(buildShareTransfer(store_, anchors, mapIdOf(mapOrigin)));
  // The RecordingDerivation is a temporary that lives until the end of this statement. Waiting for
  // the task within the same statement keeps it alive while the file is sealed; receive() depends
  // on the same order.
  return awaitTask(sealShareFile(std::move(transfer), kCredentials, RecordingDerivation().derivation()));
}

ReceivedFile Replica::receive(const QByteArray& file, bool asCopy) {
  ShareTransfer opened = awaitTask(openShareFile(file, kCredentials, RecordingDerivation().derivation()));
  ValidatedTransfer checked = awaitTask(checkReceivedTransfer(std::move(opened)));
  // The separate copy is made from the checked transfer and before planning, so the plan is
  // already drawn up for the new map.
  const ShareTransfer transfer = asCopy ? asSeparateCopy(checked.transfer) : std::move(checked.transfer);
  ReceivedFile received{awaitTask(planShareMerge(store_, transfer)), std::nullopt};
  // A refused plan also returns here, with its reason in plan.refusal and with applied left empty.
  if (received.plan.isNothingToDo() || received.plan.refusal) return received;
  // A map already in this copy is queued under its local id, say "x7" for origin "m1". A map new
  // to this copy has no local id yet, so its origin id "m1" names the queue.
  const QString queueKey = received.plan.localMapId.value_or(received.plan.mapOriginId);
  received.applied = awaitTask(applyMergePlan(histories_->queue(queueKey), store_, received.plan));
  return received;
}

RevertOutcome Replica::revert(const AppliedImport& applied) {
  return awaitTask(revertShareImport(histories_->queue(applied.localMapId), store_, applied));
}

// Passes the stored plan along with the earlier import's record. Nothing is planned anew, so the
// plan is the one drawn up at the first import.
AppliedImport Replica::reapply(const AppliedImport& earlier) {
  return awaitTask(applyMergePlan(histories_->queue(earlier.localMapId), store_, earlier.plan, earlier));
}

// Works in two passes because a row may refer to a row of another table. The first pass collects
// the origin of each local id, and only with that complete can the second write references as
// origin ids.
ComparableRows Replica::rowsOf(const QString& mapOrigin) {
  const QString mapId = mapIdOf(mapOrigin);
  OriginIds origins;
  QHash<const schema::TableDefinition*, QList<sql::SqlRow>> stored;
  for (const schema::TableDefinition* table : schema::kSyncedTables) {
    const QString key = table == &schema::kMapsTable ? QStringLiteral("id") : QStringLiteral("map_id");
    stored[table] = store_.selectRows(
        QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(schema::toQString(table->name), key), {mapId});
    for (const sql::SqlRow& row : stored[table]) origins.insert(textOf(row.value(QStringLiteral("id"))), originIdOf(row));
  }
  ComparableRows rows;
  for (const schema::TableDefinition* table : schema::kSyncedTables) {
    // Creates the entry even when the table has no rows, so callers can use at() on any synced
    // table.
    auto& out = rows[std::string(table->name)];
    // Takes a copy of the row, as ext_json is removed from it before conversion.
    for (sql::SqlRow row : stored[table]) {
      row.remove(QStringLiteral("ext_json"));
      ShareRow wire = toWireRow(*table, row, origins, true);
      if (table == &schema::kMapsTable)
        for (const char* column : {"last_opened", "modified_at"}) wire.erase(column);
      out[originIdOf(row)] = wire.dump();
    }
  }
  return rows;
}

// Does not filter by map: rows of all maps in this database are listed. That suits comparing one
// copy with itself before and after an operation.
std::map<QString, QStringList> Replica::storedRows(const QSet<QString>& leftOut) {
  std::map<QString, QStringList> tables;
  QList<const schema::TableDefinition*> all(schema::kSyncedTables.begin(), schema::kSyncedTables.end());
  all << &schema::kDeletionsTable << &schema::kSyncPeersTable << &schema::kMapVersionVectorsTable;
  for (const schema::TableDefinition* table : all) {
    const QString name = schema::toQString(table->name);
    QStringList& rows = tables[name];
    for (const sql::SqlRow& row : store_.selectRows(QStringLiteral("SELECT * FROM ") + name)) {
      QStringList cells;
      // Going by the schema's columns gives the cells a fixed order. An entry such as
      // "nodes.modified_at" in leftOut drops that column from the nodes table alone.
      for (const schema::ColumnDefinition& column : table->columns) {
        const QString key = schema::toQString(column.name);
        if (leftOut.contains(name + QLatin1Char('.') + key)) continue;
        const sql::SqlValue value = row.value(key);
        QString cell = key + QLatin1Char('=');
        // Quoting text keeps the string "null" apart from NULL and "5" apart from the number 5.
        // Reals are written with QString::number's default of six significant digits.
        if (const auto* number = std::get_if<qint64>(&value)) cell += QString::number(*number);
        else if (const auto* real = std::get_if<double>(&value)) cell += QString::number(*real);
        else if (const auto* text = std::get_if<QString>(&value)) cell += QLatin1Char('"') + *text + QLatin1Char('"');
        else if (const auto* bytes = std::get_if<QByteArray>(&value)) cell += QString::fromLatin1(bytes->toHex());
        else cell += QStringLiteral("null");
        cells << cell;
      }
      rows << cells.join(QStringLiteral(", "));
    }
    // The SELECT has no ORDER BY, so its row order is not guaranteed and the lists are sorted to
    // be comparable.
    rows.sort();
  }
  return tables;
}

std::optional<Replica::NodeState> Replica::node(const QString& mapOrigin, const QString& nodeOrigin) {
  const auto rows = store_.selectRows(
      QStringLiteral("SELECT node_text, parent_id, rev_author, rev_counter FROM nodes WHERE map_id = ? AND "
                     "COALESCE(origin_id, id) = ?"),
      {mapIdOf(mapOrigin), nodeOrigin});
  if (rows.isEmpty()) return std::nullopt;
  const sql::SqlRow& row = rows.first();
  NodeState state;
  state.text = textOf(row.value(QStringLiteral("node_text")));
  const QString parent = textOf(row.value(QStringLiteral("parent_id")));
  // A root keeps an empty parent. A parent id with no row in this map is reported as the local id
  // itself, so a dangling link does not pass for a root.
  if (!parent.isEmpty()) state.parent = originOfLocal(mapOrigin, QStringLiteral("nodes"), parent).value_or(parent);
  // Kept in a local because get_if returns a pointer into it. A NULL counter is read as 0.
  const sql::SqlValue counterValue = row.value(QStringLiteral("rev_counter"));
  const auto* counter = std::get_if<qint64>(&counterValue);
  state.stamp = {textOf(row.value(QStringLiteral("rev_author"))), counter ? *counter : 0};
  return state;
}

VersionVector Replica::vectorOf(const QString& mapOrigin) { return store_.loadVersionVector(mapIdOf(mapOrigin)); }

QString Replica::participantOf(const QString& mapOrigin) {
  const auto rows = store_.selectRows(QStringLiteral("SELECT participant_id FROM maps WHERE id = ?"), {mapIdOf(mapOrigin)});
  return rows.isEmpty() ? QString() : textOf(rows.first().value(QStringLiteral("participant_id")));
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Replica.
// A root prints like "{Roses, parent none, a#3}" in a failed comparison.
void PrintTo(const Replica::NodeState& state, std::ostream* out) {
  *out << "{" << state.text.toStdString() << ", parent " << state.parent.value_or("none").toStdString() << ", "
       << state.stamp.author.toStdString() << "#" << state.stamp.counter << "}";
}

} // namespace corvane::test
