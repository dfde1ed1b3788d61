#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace corvane {

class AppDatabase;
class DatabaseWorkQueue;

// The columns of a node row that semantic search reads.
struct NodeEmbeddingRow {
  QString id;
  QString nodeText;
  std::optional<QString> noteHtml;
  std::optional<QString> detailHtml;
  std::optional<QByteArray> embedding;
};

// The sheet's node rows, in row order, with and without a vector.
QList<NodeEmbeddingRow> embeddedNodesOfSheet(AppDatabase& database, const QString& sheetId);
QList<NodeEmbeddingRow> unembeddedNodesOfSheet(AppDatabase& database, const QString& sheetId);

// Sets the node's vector and modified time, as a job of the map's work queue: a plain update that
// stamps no revision and makes no history step. Nothing is written when the row's texts are no
// longer those of `embedded` (the node was edited while its vector was computed) or when
// `stillCurrent` says the vector's model is no longer the index's. `failed` hears a failed write.
void storeNodeEmbedding(DatabaseWorkQueue& queue, AppDatabase& database, const NodeEmbeddingRow& embedded,
                        QByteArray bytes, std::function<bool()> stillCurrent,
                        std::function<void(std::exception_ptr)> failed = {});

} // namespace corvane
