#pragma once

#include <QHashFunctions>
#include <QSet>
#include <QString>

#include <optional>

namespace corvane::sql {

enum class ChangeKind { insert, update, delete_ };

// A change reported for one table; no kind stands for a change of any kind.
struct TableChange {
  QString table;
  std::optional<ChangeKind> kind;

  bool operator==(const TableChange&) const = default;
};

inline size_t qHash(const TableChange& change, size_t seed = 0) {
  return qHashMulti(seed, change.table, change.kind ? int(*change.kind) : -1);
}

using TableChanges = QSet<TableChange>;

} // namespace corvane::sql
