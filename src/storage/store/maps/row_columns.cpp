/*
 * Reads single values out of stored rows and builds the column list for node queries. Malformed
 * content comes back as an empty string or list, so callers cannot tell a NULL from an empty text,
 * or a damaged member list from an empty one.
 */
#include "storage/store/maps/row_columns.h"

#include "storage/schema/table_definitions.h"

#include <nlohmann/json.hpp>

namespace corvane::store {

QString textColumn(const sql::SqlRow& row, const QString& column) {
  const auto found = row.constFind(column);
  const auto* text = found == row.constEnd() ? nullptr : std::get_if<QString>(&*found);
  return text ? *text : QString();
}

QStringList boundaryMembers(const sql::SqlRow& boundaryRow) {
  // With exceptions turned off, bad or empty text parses to a discarded value, which is not an
  // array and so takes the empty return.
  const auto parsed =
      nlohmann::json::parse(textColumn(boundaryRow, QStringLiteral("node_ids_json")).toStdString(), nullptr, false);
  if (!parsed.is_array()) return {};
  QStringList ids;
  for (const auto& id : parsed) {
    // One element that is not a text voids the whole list: ["a", 3] names no node, not just "a".
    if (!id.is_string()) return {};
    ids << QString::fromStdString(id.get<std::string>());
  }
  return ids;
}

const QString& documentNodeColumns() {
  static const QString columns = [] {
    QStringList names;
    for (const auto& column : schema::kNodesTable.columns)
      if (column.name != "embedding" && column.name != "rev_author" && column.name != "rev_counter" &&
          column.name != "ext_json")
        names << schema::toQString(column.name);
    return names.join(QStringLiteral(", "));
  }();
  return columns;
}

} // namespace corvane::store
