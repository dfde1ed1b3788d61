/*
 * Answers by fixed rules which columns hold ids of other rows and which table those ids lead to.
 * Tables are told apart by address, so a caller must pass the schema's own definition objects,
 * never a copy; syncedTableNamed leads from a name to such an object.
 */
#include "sharing/row_references.h"

#include "storage/schema/table_definitions.h"

namespace corvane {

bool isReferenceColumn(const schema::TableDefinition& table, std::string_view column) {
  // Tested before the general map_id rule, so no column of the map row itself ever counts as a
  // reference.
  if (&table == &schema::kMapsTable) return false;
  if (column == "map_id") return true;
  if (&table == &schema::kSheetsTable) return column == "root_node_id";
  if (&table == &schema::kNodesTable) return column == "sheet_id" || column == "parent_id";
  if (&table == &schema::kEdgesTable) return column == "sheet_id" || column == "source_id" || column == "target_id";
  if (&table == &schema::kBoundariesTable) return column == "sheet_id";
  if (&table == &schema::kAiContributionsTable || &table == &schema::kNodeChatMessagesTable) return column == "node_id";
  return false;
}

// A subset of isReferenceColumn: a node's parent_id or an edge's sheet_id is a reference too, but
// not a required one.
bool isRequiredReference(const schema::TableDefinition& table, std::string_view column) {
  if (&table == &schema::kSheetsTable) return column == "root_node_id";
  if (&table == &schema::kNodesTable) return column == "sheet_id";
  if (&table == &schema::kEdgesTable) return column == "source_id" || column == "target_id";
  if (&table == &schema::kAiContributionsTable || &table == &schema::kNodeChatMessagesTable) return column == "node_id";
  return false;
}

bool isIdListColumn(const schema::TableDefinition& table, std::string_view column) {
  return (&table == &schema::kBoundariesTable && column == "node_ids_json") ||
         (&table == &schema::kNodesTable && column == "summary_of_json");
}

const schema::TableDefinition& referenceTarget(std::string_view column) {
  if (column == "map_id") return schema::kMapsTable;
  if (column == "sheet_id") return schema::kSheetsTable;
  // Takes root_node_id, parent_id, source_id, target_id and node_id, but equally a name that is no
  // reference at all, so ask isReferenceColumn first.
  return schema::kNodesTable;
}

const schema::TableDefinition* syncedTableNamed(std::string_view name) {
  for (const schema::TableDefinition* table : schema::kSyncedTables)
    if (table->name == name) return table;
  return nullptr;
}

} // namespace corvane
