#pragma once

#include "storage/sql/connection.h"

#include <QMap>
#include <QStringList>

#include <algorithm>

namespace corvane::test {

// Every row of the tables a revert and its undo write, as "column=value" texts in column-name
// order, rows sorted; the revision stamps and modified times are left out, which a restore
// writes anew.
inline QMap<QString, QStringList> revertedTables(sql::Connection& db) {
  static const QStringList tables{"nodes", "edges", "boundaries", "ai_contributions", "node_chat_messages", "analysis_runs",
                                  "analysis_run_nodes"};
  static const QStringList stamps{"origin_id", "rev_author", "rev_counter", "modified_at", "updated_at_ms"};
  const auto text = [](const sql::SqlValue& value) {
    return std::visit(
        [](const auto& held) -> QString {
          using T = std::decay_t<decltype(held)>;
          if constexpr (std::is_same_v<T, std::monostate>) return QStringLiteral("NULL");
          else if constexpr (std::is_same_v<T, QString>) return u'"' + held + u'"';
          else if constexpr (std::is_same_v<T, QByteArray>) return QString::fromLatin1(held.toHex());
          else return QString::number(held);
        },
        value);
  };
  QMap<QString, QStringList> shown;
  for (const QString& table : tables) {
    QStringList rows;
    for (const sql::SqlRow& row : db.selectRows(QStringLiteral("SELECT * FROM ") + table)) {
      QStringList columns = row.keys();
      columns.sort();
      QStringList cells;
      for (const QString& column : columns)
        if (!stamps.contains(column)) cells << column + u'=' + text(row.value(column));
      rows << cells.join(u' ');
    }
    rows.sort();
    shown.insert(table, rows);
  }
  return shown;
}

// The kinds of the run's events in order.
inline QStringList eventKinds(sql::Connection& db, const QString& runId) {
  QStringList kinds;
  for (const sql::SqlRow& row : db.selectRows(QStringLiteral("SELECT kind FROM analysis_run_events WHERE run_id = ? ORDER BY seq"), {runId}))
    kinds << std::get<QString>(row.value(QStringLiteral("kind")));
  return kinds;
}

} // namespace corvane::test
