#pragma once

namespace corvane::sql {
class Connection;
}

namespace corvane {

// Marks every node's embedding for recompute: one update that empties the embedding column of
// every node and changes no other column. Loaded maps do not hold the vectors, so it reports no
// change of the nodes table.
void clearNodeEmbeddings(sql::Connection& db);

} // namespace corvane
