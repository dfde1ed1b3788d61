/*
 * Turns the column lists into compile-time table definitions and gathers pointers to them in two
 * ordered lists. Tables are told apart by address, as in table == &kMapsTable; that works across
 * source files because inline gives each definition a single object. A new table must also be
 * entered in kAllTables and its count raised by hand: with too many entries the array does not
 * compile, and with too few the rest are null pointers, which createSchema would dereference.
 */
#pragma once

#include "storage/schema/column_definition.h"
#include "storage/schema/table_columns.h"

#include <array>

namespace corvane::schema {

// C(createdAt, "created_at", dateTime, notNull, "", "") becomes {"created_at", "createdAt",
// ColumnKind::dateTime, false, "", ""}, followed by the comma that separates the array entries.
#define CORVANE_COLUMN_DEFINITION(f, column, kind, null, def, constraint) \
  ColumnDefinition{column, #f, ColumnKind::kind, Nullability::null == Nullability::nullable, def, constraint},

// kName##Columns, kName##Key and the definition kName##Table of one table.
#define CORVANE_TABLE_DEFINITION(Name, sqlName, COLUMNS, secret, ...)                                \
  inline constexpr ColumnDefinition k##Name##Columns[] = {COLUMNS(CORVANE_COLUMN_DEFINITION)};     \
  inline constexpr std::array<std::string_view, std::initializer_list<std::string_view>{__VA_ARGS__}.size()> \
      k##Name##Key{__VA_ARGS__};                                                                     \
  inline constexpr TableDefinition k##Name##Table{sqlName, k##Name##Columns, k##Name##Key, secret};

// After the column list come the column marked secret, "" for none, and then the key columns. Two
// names make a combined key, as for provider_credentials. analysis_run_events passes no key column
// and gets an array of size 0, because its key stands in the constraint of seq. Key names are
// plain strings that nothing here compares with the column list, so a renamed column must be
// changed in both places.
CORVANE_TABLE_DEFINITION(Maps, "maps", CORVANE_MAPS_COLUMNS, "", "id")
CORVANE_TABLE_DEFINITION(Sheets, "sheets", CORVANE_SHEETS_COLUMNS, "", "id")
CORVANE_TABLE_DEFINITION(Nodes, "nodes", CORVANE_NODES_COLUMNS, "", "id")
CORVANE_TABLE_DEFINITION(Edges, "edges", CORVANE_EDGES_COLUMNS, "", "id")
CORVANE_TABLE_DEFINITION(NamedStyles, "named_styles", CORVANE_NAMED_STYLES_COLUMNS, "", "id")
CORVANE_TABLE_DEFINITION(Boundaries, "boundaries", CORVANE_BOUNDARIES_COLUMNS, "", "id")
CORVANE_TABLE_DEFINITION(AiContributions, "ai_contributions", CORVANE_AI_CONTRIBUTIONS_COLUMNS, "", "id")
CORVANE_TABLE_DEFINITION(NodeChatMessages, "node_chat_messages", CORVANE_NODE_CHAT_MESSAGES_COLUMNS, "", "id")
CORVANE_TABLE_DEFINITION(MapChatMessages, "map_chat_messages", CORVANE_MAP_CHAT_MESSAGES_COLUMNS, "", "id")
CORVANE_TABLE_DEFINITION(ProviderCredentials, "provider_credentials", CORVANE_PROVIDER_CREDENTIALS_COLUMNS, "value",
                         "provider_id", "credential_key")
CORVANE_TABLE_DEFINITION(Deletions, "deletions", CORVANE_DELETIONS_COLUMNS, "", "id")
CORVANE_TABLE_DEFINITION(SyncPeers, "sync_peers", CORVANE_SYNC_PEERS_COLUMNS, "", "id")
CORVANE_TABLE_DEFINITION(MapVersionVectors, "map_version_vectors", CORVANE_MAP_VERSION_VECTORS_COLUMNS, "", "map_id",
                         "participant_id")
CORVANE_TABLE_DEFINITION(MapViewStates, "map_view_states", CORVANE_MAP_VIEW_STATES_COLUMNS, "", "map_id", "sheet_id")
CORVANE_TABLE_DEFINITION(AnalysisRuns, "analysis_runs", CORVANE_ANALYSIS_RUNS_COLUMNS, "", "id")
CORVANE_TABLE_DEFINITION(AnalysisRunNodes, "analysis_run_nodes", CORVANE_ANALYSIS_RUN_NODES_COLUMNS, "", "run_id",
                         "node_key")
CORVANE_TABLE_DEFINITION(AnalysisRunEvents, "analysis_run_events", CORVANE_ANALYSIS_RUN_EVENTS_COLUMNS, "")

#undef CORVANE_TABLE_DEFINITION

// Every table in creation order.
inline constexpr std::array<const TableDefinition*, 17> kAllTables{
    &kMapsTable,        &kSheetsTable,          &kNodesTable,           &kEdgesTable,
    &kNamedStylesTable, &kBoundariesTable,      &kAiContributionsTable, &kNodeChatMessagesTable,
    &kMapChatMessagesTable, &kProviderCredentialsTable, &kDeletionsTable, &kSyncPeersTable,
    &kMapVersionVectorsTable, &kMapViewStatesTable, &kAnalysisRunsTable, &kAnalysisRunNodesTable,
    &kAnalysisRunEventsTable};

// The tables whose rows carry the revision stamp and travel in share files, in this fixed order.
inline constexpr std::array<const TableDefinition*, 9> kSyncedTables{
    &kMapsTable,       &kSheetsTable,          &kNodesTable,           &kEdgesTable,          &kNamedStylesTable,
    &kBoundariesTable, &kAiContributionsTable, &kNodeChatMessagesTable, &kMapChatMessagesTable};

} // namespace corvane::schema
