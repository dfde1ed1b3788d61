#pragma once

#include "articles/embedding/text_embedder.h"
#include "articles/search/embedding_index.h"
#include "articles/search/node_embedding_rows.h"

#include <QCoroTask>
#include <QFuture>

#include <memory>

namespace corvane {

class AppDatabase;
class DatabaseWorkQueue;
class SemanticSearchReporter;

// The node a run of one sheet is embedding now: a newer run of the sheet waits for it to be stored
// before it reads which nodes still lack a vector, so no node is embedded twice.
struct NodeInFlight {
  QFuture<void> settled;
};

// What indexing writes to and embeds with.
struct SheetIndexTarget {
  AppDatabase& database;
  DatabaseWorkQueue& queue; // the map's work queue
  EmbeddingIndexState& index;
  NodeInFlight& inFlight;
};

// Embeds the sheet's nodes that have no vector, one at a time on a worker, storing each vector
// through the map's work queue and reporting after each. Stops at the first check that finds
// `reporter` stopped; the node in flight is still stored. Returns whether there were nodes to
// embed (so the reporter's progress was taken over).
QCoro::Task<bool> indexSheetNodes(SheetIndexTarget target, std::shared_ptr<TextEmbedder> embedder, QString model,
                                  QString sheetId, SemanticSearchReporter& reporter);

// The same over rows already read (not empty), without reporting the start: embeds each on a
// worker and stores it through the work queue, reporting after each; the last vector is in the
// database when it returns.
QCoro::Task<> indexNodeRows(SheetIndexTarget target, std::shared_ptr<TextEmbedder> embedder, QString model,
                            QList<NodeEmbeddingRow> rows, SemanticSearchReporter& reporter);

} // namespace corvane
