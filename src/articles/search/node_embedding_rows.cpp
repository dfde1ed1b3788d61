/*
 * Reads node rows with or without a vector on the background connection and queues the writes of
 * new vectors. The three readers differ in their SQL alone and share `nodeRowsInBackground`.
 * Writing goes through the work queue and rechecks both the model and the row's texts, because
 * either may have changed since the row was read.
 */
#include "articles/search/node_embedding_rows.h"

#include "model/commands/database_work_queue.h"
#include "storage/store/app_database.h"
#include "storage/store/raw_sql.h"
#include "storage/store/session/database_instance.h"

#include <QCoroFuture>

#include <QDateTime>

namespace corvane {

namespace {

std::optional<QString> optionalText(const sql::SqlValue& value) {
  if (const auto* text = std::get_if<QString>(&value)) return *text;
  return std::nullopt;
}

// Both variants take the sheet id as their single bound parameter, as `nodeRows` expects; the text
// appended here is fixed.
QString sheetRowsQuery(bool embedded) {
  return QStringLiteral("SELECT id, node_text, note_html, detail_html, embedding FROM nodes WHERE sheet_id = ? AND ") +
         (embedded ? QStringLiteral("embedding IS NOT NULL") : QStringLiteral("embedding IS NULL")) +
         QStringLiteral(" ORDER BY rowid");
}

// The aliases give the columns the plain names by which `nodeRows` looks them up. The inner join
// leaves out nodes whose sheet row is missing.
const QString kUnembeddedOfMap = QStringLiteral(
    "SELECT n.id AS id, n.node_text AS node_text, n.note_html AS note_html, n.detail_html AS detail_html, "
    "n.embedding AS embedding FROM nodes n JOIN sheets s ON s.id = n.sheet_id "
    "WHERE n.map_id = ? AND n.embedding IS NULL ORDER BY s.display_order, n.rowid");

QList<NodeEmbeddingRow> nodeRows(sql::Connection& connection, const QString& sql, const QString& owner) {
  QList<NodeEmbeddingRow> rows;
  for (const sql::SqlRow& row : store::selectRows(connection, sql, {owner})) {
    NodeEmbeddingRow node{optionalText(row.value(QStringLiteral("id"))).value_or(QString()),
                          optionalText(row.value(QStringLiteral("node_text"))).value_or(QString()),
                          optionalText(row.value(QStringLiteral("note_html"))),
                          optionalText(row.value(QStringLiteral("detail_html"))),
                          std::nullopt};
    const sql::SqlValue blob = row.value(QStringLiteral("embedding"));
    // A NULL or a value of another type leaves the embedding unset, so the row counts as having no
    // vector.
    if (const auto* bytes = std::get_if<QByteArray>(&blob)) node.embedding = *bytes;
    rows.append(std::move(node));
  }
  return rows;
}

QCoro::Task<QList<NodeEmbeddingRow>> nodeRowsInBackground(AppDatabase& database, QString sql, QString owner) {
  // Shared with the job, so the list outlives this coroutine if it is destroyed while the read is
  // running. The list is touched here only after the await, when the job has finished writing it.
  auto rows = std::make_shared<QList<NodeEmbeddingRow>>();
  QFuture<std::exception_ptr> read = database.instance().runInBackground(
      [rows, sql, owner](sql::Connection& connection) { *rows = nodeRows(connection, sql, owner); });
  const std::exception_ptr failure = co_await read;
  if (failure) std::rethrow_exception(failure);
  co_return std::move(*rows);
}

// Binds a missing text as a real NULL, distinct from an empty string. The update compares with
// `IS`, so NULL matches NULL; with `=` a node without a note would never match and its vector
// would not be stored.
sql::SqlValue nullable(const std::optional<QString>& text) {
  return text ? sql::SqlValue(*text) : sql::SqlValue(std::monostate{});
}

} // namespace

QCoro::Task<QList<NodeEmbeddingRow>> embeddedNodesOfSheet(AppDatabase& database, QString sheetId) {
  co_return co_await nodeRowsInBackground(database, sheetRowsQuery(true), std::move(sheetId));
}

QCoro::Task<QList<NodeEmbeddingRow>> unembeddedNodesOfSheet(AppDatabase& database, QString sheetId) {
  co_return co_await nodeRowsInBackground(database, sheetRowsQuery(false), std::move(sheetId));
}

QCoro::Task<QList<NodeEmbeddingRow>> unembeddedNodesOfMap(AppDatabase& database, QString mapId) {
  co_return co_await nodeRowsInBackground(database, kUnembeddedOfMap, std::move(mapId));
}

void storeNodeEmbedding(DatabaseWorkQueue& queue, const NodeEmbeddingRow& embedded, QByteArray bytes,
                        std::function<bool()> stillCurrent, std::function<void(std::exception_ptr)> settled) {
  // Works in two stages: the outer function decides on the queue's turn whether to write, and the
  // function it returns does the write on the background connection. `embedded` is captured by
  // copy because the caller's row may be gone by then.
  queue.enqueueInBackground(
      [embedded, bytes = std::move(bytes), stillCurrent = std::move(stillCurrent)]() -> DatabaseWorkQueue::BackgroundWork {
        // An empty function means there is nothing to write. Without `stillCurrent` the write goes
        // ahead unchecked.
        if (stillCurrent && !stillCurrent()) return {};
        return [embedded, bytes](sql::Connection& connection) {
          store::execute(connection,
                         QStringLiteral("UPDATE nodes SET embedding = ?, modified_at = ? WHERE id = ? AND node_text = ? "
                                        "AND note_html IS ? AND detail_html IS ?"),
                         {bytes, QDateTime::currentSecsSinceEpoch(), embedded.id, embedded.nodeText,
                          nullable(embedded.noteHtml), nullable(embedded.detailHtml)});
        };
      },
      [settled = std::move(settled)](DatabaseWorkQueue::Outcome, std::exception_ptr error) {
        if (settled) settled(error);
      });
}

} // namespace corvane
