#pragma once

#include <QByteArray>
#include <QCoroTask>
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

// The sheet's node rows, in row order, with and without a vector, read on the database's
// background connection so this thread goes on meanwhile.
QCoro::Task<QList<NodeEmbeddingRow>> embeddedNodesOfSheet(AppDatabase& database, QString sheetId);
QCoro::Task<QList<NodeEmbeddingRow>> unembeddedNodesOfSheet(AppDatabase& database, QString sheetId);
// The map's node rows without a vector, sheet by sheet in display order, each sheet's in row order.
QCoro::Task<QList<NodeEmbeddingRow>> unembeddedNodesOfMap(AppDatabase& database, QString mapId);

// Sets the node's vector and modified time, as a background job of the map's work queue (this
// thread does not wait for the disk): a plain update that stamps no revision and makes no history
// step. Nothing is written when the row's texts are no longer those of `embedded` (the node was
// edited while its vector was computed) or when `stillCurrent`, asked on this thread as the job's
// turn comes, says the vector's model is no longer the index's. `settled` hears, on this thread,
// the job's end: null once written or skipped, else the write's error.
void storeNodeEmbedding(DatabaseWorkQueue& queue, const NodeEmbeddingRow& embedded, QByteArray bytes,
                        std::function<bool()> stillCurrent, std::function<void(std::exception_ptr)> settled);

} // namespace corvane
