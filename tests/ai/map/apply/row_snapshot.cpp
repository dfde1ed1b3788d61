/*
 * Renders the rows of three tables as text and compares two such lists, so a test can tell whether
 * undo and redo brought the data back. Both snapshots must come from the same function, since the
 * comparison works on whole lines.
 */
#include "row_snapshot.h"

#include <QSet>

#include <variant>

namespace corvane::test {

QStringList editedRowsSnapshot(sql::Connection& db) {
  // Besides the revision stamp, a node's modified time is left out: every write of a node, an
  // undo's too, stamps it with the time of that write.
  static const QSet<QString> revision{"origin_id", "rev_author", "rev_counter", "ext_json", "modified_at"};
  QStringList lines;
  for (const QString table : {"nodes", "edges", "ai_contributions"}) {
    for (const sql::SqlRow& row : db.selectRows("SELECT * FROM " + table + " ORDER BY id")) {
      // Sorting the column names fixes the order of the cells, so equal rows always give equal
      // lines.
      QStringList columns = row.keys();
      columns.sort();
      QStringList cells;
      for (const QString& column : columns) {
        if (revision.contains(column)) continue;
        cells << column + "=" + std::visit([](const auto& v) -> QString {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, std::monostate>) return "NULL";
          else if constexpr (std::is_same_v<T, QString>) return v;
          else if constexpr (std::is_same_v<T, QByteArray>) return QString::fromLatin1(v.toHex());
          else return QString::number(v);
        }, row.value(column));
      }
      lines << table + ": " + cells.join(", ");
    }
  }
  return lines;
}

// Compares by membership and ignores order. A changed row appears twice, with its old line under -
// and its new one under +.
QStringList snapshotDifference(const QStringList& expected, const QStringList& actual) {
  QStringList difference;
  for (const QString& line : expected)
    if (!actual.contains(line)) difference << "- " + line;
  for (const QString& line : actual)
    if (!expected.contains(line)) difference << "+ " + line;
  return difference;
}

} // namespace corvane::test
