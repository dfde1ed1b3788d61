#include "settings/ai/node_embeddings.h"

#include "storage/sql/connection.h"

namespace corvane {

void clearNodeEmbeddings(sql::Connection& db) {
  db.write(QStringLiteral("UPDATE nodes SET embedding = NULL"), {}, sql::TableChange{QStringLiteral("nodes"), sql::ChangeKind::update});
}

} // namespace corvane
