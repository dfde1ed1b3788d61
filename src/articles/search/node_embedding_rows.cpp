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

QList<NodeEmbeddingRow> nodeRows(sql::Connection& connection, const QString& sheetId, bool embedded) {
  const QString sql =
      QStringLiteral("SELECT id, node_text, note_html, detail_html, embedding FROM nodes WHERE sheet_id = ? AND ") +
      (embedded ? QStringLiteral("embedding IS NOT NULL") : QStringLiteral("embedding IS NULL")) +
      QStringLiteral(" ORDER BY rowid");
  QList<NodeEmbeddingRow> rows;
  for (const sql::SqlRow& row : store::selectRows(connection, sql, {sheetId})) {
    NodeEmbeddingRow node{optionalText(row.value(QStringLiteral("id"))).value_or(QString()),
                          optionalText(row.value(QStringLiteral("node_text"))).value_or(QString()),
                          optionalText(row.value(QStringLiteral("note_html"))),
                          optionalText(row.value(QStringLiteral("detail_html"))),
                          std::nullopt};
    const sql::SqlValue blob = row.value(QStringLiteral("embedding"));
    if (const auto* bytes = std::get_if<QByteArray>(&blob)) node.embedding = *bytes;
    rows.append(std::move(node));
  }
  return rows;
}

QCoro::Task<QList<NodeEmbeddingRow>> nodeRowsInBackground(AppDatabase& database, QString sheetId, bool embedded) {
  auto rows = std::make_shared<QList<NodeEmbeddingRow>>();
  QFuture<std::exception_ptr> read = database.instance().runInBackground(
      [rows, sheetId, embedded](sql::Connection& connection) { *rows = nodeRows(connection, sheetId, embedded); });
  const std::exception_ptr failure = co_await read;
  if (failure) std::rethrow_exception(failure);
  co_return std::move(*rows);
}

sql::SqlValue nullable(const std::optional<QString>& text) {
  return text ? sql::SqlValue(*text) : sql::SqlValue(std::monostate{});
}

} // namespace

QCoro::Task<QList<NodeEmbeddingRow>> embeddedNodesOfSheet(AppDatabase& database, QString sheetId) {
  co_return co_await nodeRowsInBackground(database, std::move(sheetId), true);
}

QCoro::Task<QList<NodeEmbeddingRow>> unembeddedNodesOfSheet(AppDatabase& database, QString sheetId) {
  co_return co_await nodeRowsInBackground(database, std::move(sheetId), false);
}

void storeNodeEmbedding(DatabaseWorkQueue& queue, const NodeEmbeddingRow& embedded, QByteArray bytes,
                        std::function<bool()> stillCurrent, std::function<void(std::exception_ptr)> settled) {
  queue.enqueueInBackground(
      [embedded, bytes = std::move(bytes), stillCurrent = std::move(stillCurrent)]() -> DatabaseWorkQueue::BackgroundWork {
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
