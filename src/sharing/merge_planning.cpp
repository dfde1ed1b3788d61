/*
 * Collects the local side of a merge from the database and hands it to mergeTransfer, which makes
 * the decisions. The map is looked up first, because its local id selects the rows, deletion
 * records, peers and vector read after it. Stored values become JSON on the way, so local rows can
 * be compared with received ones in the same form.
 */
#include "sharing/merge_planning.h"

#include "sharing/map_rows.h"
#include "sharing/wire_json.h"
#include "storage/schema/table_definitions.h"
#include "storage/store/app_database.h"

namespace corvane {
namespace {

nlohmann::json jsonOf(const sql::SqlValue& value) {
  if (const auto* number = std::get_if<qint64>(&value)) return *number;
  if (const auto* real = std::get_if<double>(&value)) return *real;
  if (const auto* text = std::get_if<QString>(&value)) return text->toStdString();
  // JSON has no binary type, so bytes travel as base64 text: the bytes 01 02 03 become "AQID".
  if (const auto* bytes = std::get_if<QByteArray>(&value)) return bytes->toBase64().toStdString();
  return nullptr;
}

LocalRow localRowOf(const sql::SqlRow& stored) {
  LocalRow local;
  local.row = nlohmann::json::object();
  // A result row names each column once.
  for (auto it = stored.cbegin(); it != stored.cend(); ++it) appendMember(local.row, it.key().toStdString(), jsonOf(it.value()));
  const auto text = [&](const char* column) {
    // The named copy keeps the string alive while the pointer below looks into it. A value that is
    // not text reads as empty.
    const sql::SqlValue value = stored.value(QString::fromLatin1(column));
    const auto* string = std::get_if<QString>(&value);
    return string ? *string : QString();
  };
  local.id = text("id");
  // An empty origin_id counts as null too. The result is the key the row is filed under.
  local.originId = text("origin_id").isEmpty() ? local.id : text("origin_id");
  const sql::SqlValue counterValue = stored.value(QStringLiteral("rev_counter"));
  const auto* counter = std::get_if<qint64>(&counterValue);
  local.stamp = {text("rev_author"), counter ? *counter : 0};
  const sql::SqlValue modifiedValue = stored.value(QStringLiteral("modified_at"));
  const auto* modified = std::get_if<qint64>(&modifiedValue);
  // The column counts seconds, not milliseconds: 86400 reads as 1970-01-02 00:00 UTC.
  local.modifiedAt = QDateTime::fromSecsSinceEpoch(modified ? *modified : 0, Qt::UTC);
  return local;
}

std::optional<QString> localMapIdOf(AppDatabase& database, const QString& mapOriginId) {
  // The id matches only where origin_id is null, so a map that carries another origin is not taken
  // for this one.
  const auto rows = database.selectRows(QStringLiteral("SELECT id FROM maps WHERE origin_id = ? OR (origin_id IS NULL AND id = ?)"),
                                        {mapOriginId, mapOriginId});
  if (rows.isEmpty()) return std::nullopt;
  const sql::SqlValue idValue = rows.first().value(QStringLiteral("id"));
  const auto* id = std::get_if<QString>(&idValue);
  return id ? std::optional(*id) : std::nullopt;
}

} // namespace

LocalShareState readLocalShareState(AppDatabase& database, const ShareTransfer& transfer) {
  LocalShareState state;
  state.localMapId = localMapIdOf(database, transfer.scope.mapOriginId);
  // With no local copy, the rows, deletion records and last sync time stay empty.
  if (!state.localMapId) return state;
  for (const schema::TableDefinition* table : schema::kSyncedTables) {
    // Creates the table's entry even when it has no rows.
    auto& rows = state.rows[std::string(table->name)];
    for (const sql::SqlRow& stored : selectMapRows(database, *table, *state.localMapId)) {
      LocalRow local = localRowOf(stored);
      rows.insert(local.originId, std::move(local));
    }
  }
  for (const ShareTombstone& tombstone : readMapTombstones(database, *state.localMapId))
    state.tombstones[tombstone.table.toStdString()].insert(tombstone.originId, {tombstone.stamp, tombstone.deletedAt});
  for (const schema::DbSyncPeer& peer : database.syncPeersOfMap(*state.localMapId))
    if (peer.peerParticipantId == transfer.senderParticipantId) state.lastSyncedWithSender = peer.lastSyncedAt;
  state.localVector = database.loadVersionVector(*state.localMapId);
  return state;
}

QCoro::Task<MergePlan> planShareMerge(AppDatabase& database, const ShareTransfer& transfer) {
  co_return mergeTransfer(transfer, readLocalShareState(database, transfer));
}

} // namespace corvane
