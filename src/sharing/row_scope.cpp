/*
 * Decides for one row at a time whether it goes into a transfer, by looking up the node ids it
 * holds in the set of included nodes.
 */
#include "sharing/row_scope.h"

#include "sharing/wire_row.h"
#include "storage/schema/table_definitions.h"

#include <algorithm>

namespace corvane {

bool isRowInScope(const schema::TableDefinition& table, const sql::SqlRow& row, bool whole,
                  const QSet<QString>& includedNodes) {
  if (whole) return true;
  // A missing column or a value that is not text counts as not included, so such a row stays
  // behind instead of raising an error.
  const auto included = [&](const char* column) {
    const auto found = row.constFind(QLatin1String(column));
    if (found == row.constEnd()) return false;
    const auto* id = std::get_if<QString>(&found.value());
    return id && includedNodes.contains(*id);
  };
  if (&table == &schema::kMapsTable || &table == &schema::kSheetsTable || &table == &schema::kNamedStylesTable) return true;
  if (&table == &schema::kNodesTable) return included("id");
  if (&table == &schema::kEdgesTable) return included("source_id") && included("target_id");
  if (&table == &schema::kBoundariesTable) {
    const QStringList grouped = decodeIdList(row.value(QStringLiteral("node_ids_json")));
    // all_of is true for an empty list, so without the first test a boundary that groups no nodes
    // would travel with every branch.
    return !grouped.isEmpty() &&
           std::ranges::all_of(grouped, [&](const QString& id) { return includedNodes.contains(id); });
  }
  if (&table == &schema::kAiContributionsTable || &table == &schema::kNodeChatMessagesTable) return included("node_id");
  // Rows of a table not named above travel only with a whole map.
  return false;
}

} // namespace corvane
