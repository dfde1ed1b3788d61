#pragma once

#include "storage/sql/connection.h"

#include <vector>

namespace corvane::sql {

// Writes that happen whole or not at all: run inside one transaction (or savepoint), and their
// table changes are reported together once it commits.
class Batch {
 public:
  void add(QString sql, SqlArgs args, TableChange change);
  void run(Connection& connection) const;

 private:
  struct Write {
    QString sql;
    SqlArgs args;
    TableChange change;
  };
  std::vector<Write> writes_;
};

} // namespace corvane::sql
