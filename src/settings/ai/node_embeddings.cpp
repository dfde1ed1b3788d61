#include "settings/ai/node_embeddings.h"

#include "storage/sql/connection.h"

namespace corvane {

void clearNodeEmbeddings(sql::Connection& db) {
  // Reported as no table change: the vectors are no part of a loaded map, so the editors need not
  // read their maps again.
  db.execute(QStringLiteral("UPDATE nodes SET embedding = NULL"));
}

} // namespace corvane
