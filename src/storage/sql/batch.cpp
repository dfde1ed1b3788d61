/*
 * Queues writes and runs them in the order added; running leaves the queue intact, so a second run
 * repeats them.
 */
#include "storage/sql/batch.h"

namespace corvane::sql {

void Batch::add(QString sql, SqlArgs args, TableChange change) {
  writes_.push_back({std::move(sql), std::move(args), std::move(change)});
}

void Batch::run(Connection& connection) const {
  connection.inTransaction([&] {
    for (const auto& write : writes_) connection.write(write.sql, write.args, write.change);
  });
}

} // namespace corvane::sql
