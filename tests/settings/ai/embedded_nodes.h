#pragma once

#include "storage/sql/connection.h"

namespace corvane::test {

// A small map whose two nodes both carry an embedding.
inline void seedEmbeddedNodes(sql::Connection& db) {
  db.execute(QStringLiteral("INSERT INTO maps (id, title, source_format, created_at, modified_at) VALUES ('m', 'Map', 'native', 1, 1)"));
  db.execute(QStringLiteral("INSERT INTO sheets (id, map_id, title, root_node_id) VALUES ('s', 'm', 'Sheet', 'n1')"));
  for (const char* id : {"n1", "n2"}) {
    db.execute(QStringLiteral("INSERT INTO nodes (id, map_id, sheet_id, created_at, modified_at, embedding, rev_counter) "
                              "VALUES (?, 'm', 's', 7, 8, x'0102', 3)"),
               {QString::fromLatin1(id)});
  }
}

} // namespace corvane::test
