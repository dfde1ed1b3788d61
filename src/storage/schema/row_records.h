/*
 * Expands each table's column list into a record struct and, for most tables, a companion struct
 * for partial writes. A list is expanded twice per struct, once to declare the fields and once to
 * build the tuple of member pointers returned by members(). The generic functions in
 * record_forms.h pair that tuple with kTable.columns by index, so the list and the table
 * definition must keep the same column order. The helper macros are undefined after use, and the
 * toCompanion overloads then turn restored records into companions.
 */
#pragma once

// The row records (DbMap ...) and companions (MapsCompanion ...) of the fourteen application
// tables, generated from the column lists. The analysis journal tables have neither.

#include "storage/schema/record_forms.h"

namespace corvane::schema {

// An entry whose kind is text names ColumnKind::text here, and its nullability decides whether the
// field is optional. The braces value-initialise the field, so a number in a fresh record starts
// at 0 instead of an indeterminate value.
#define CORVANE_RECORD_FIELD(f, column, kind, null, def, constraint) FieldType<ColumnKind::kind, Nullability::null> f{};
// Wrapping the record's field type in ColumnValue separates an absent column, which is not
// written, from a present one without a value, which writes NULL.
#define CORVANE_COMPANION_FIELD(f, column, kind, null, def, constraint) \
  ColumnValue<FieldType<ColumnKind::kind, Nullability::null>> f{};
// Self stands for the enclosing struct, whose name the column list does not know. Each entry ends
// in a comma, and the last one is legal only because members() builds its tuple with braces; a
// parenthesised call would not compile.
#define CORVANE_FIELD_MEMBER(f, ...) &Self::f,

// An immutable row: one field per column, optional for a nullable column.
#define CORVANE_ROW_RECORD(Record, COLUMNS, table)                                         \
  struct Record {                                                                          \
    using Self = Record;                                                                   \
    COLUMNS(CORVANE_RECORD_FIELD)                                                          \
    static constexpr std::string_view kTypeName = #Record;                                 \
    static constexpr const TableDefinition& kTable = table;                                \
    static constexpr bool kIsCompanion = false;                                            \
    static constexpr auto members() { return std::tuple{COLUMNS(CORVANE_FIELD_MEMBER)}; }  \
    ColumnMap columnMap() const { return schema::columnMap(*this); }                       \
    nlohmann::ordered_json toJson() const { return schema::toJson(*this); }                \
    QString toString() const { return schema::toText(*this); }                             \
  };

// A partial row for writes: every column present or absent, then the rowid (never written).
#define CORVANE_COMPANION(Companion, COLUMNS, table)                                       \
  struct Companion {                                                                       \
    using Self = Companion;                                                                \
    COLUMNS(CORVANE_COMPANION_FIELD)                                                       \
    ColumnValue<qint64> rowid{};                                                           \
    static constexpr std::string_view kTypeName = #Companion;                              \
    static constexpr const TableDefinition& kTable = table;                                \
    static constexpr bool kIsCompanion = true;                                             \
    static constexpr auto members() { return std::tuple{COLUMNS(CORVANE_FIELD_MEMBER)}; }  \
    ColumnMap columnMap() const { return schema::columnMap(*this); }                       \
    QString toString() const { return schema::toText(*this); }                             \
  };

// Both structs come from the same list, so their members() tuples agree index by index.
// companionFromRecord copies by index and depends on that.
#define CORVANE_RECORD_AND_COMPANION(Record, Companion, COLUMNS, table) \
  CORVANE_ROW_RECORD(Record, COLUMNS, table)                             \
  CORVANE_COMPANION(Companion, COLUMNS, table)

// These lines need no semicolon because the struct macros supply it. Deletions and map version
// vectors use CORVANE_ROW_RECORD alone, so those two tables have a record but no companion.
CORVANE_RECORD_AND_COMPANION(DbMap, MapsCompanion, CORVANE_MAPS_COLUMNS, kMapsTable)
CORVANE_RECORD_AND_COMPANION(DbSheet, SheetsCompanion, CORVANE_SHEETS_COLUMNS, kSheetsTable)
CORVANE_RECORD_AND_COMPANION(DbNode, NodesCompanion, CORVANE_NODES_COLUMNS, kNodesTable)
CORVANE_RECORD_AND_COMPANION(DbEdge, EdgesCompanion, CORVANE_EDGES_COLUMNS, kEdgesTable)
CORVANE_RECORD_AND_COMPANION(DbNamedStyle, NamedStylesCompanion, CORVANE_NAMED_STYLES_COLUMNS, kNamedStylesTable)
CORVANE_RECORD_AND_COMPANION(DbBoundary, BoundariesCompanion, CORVANE_BOUNDARIES_COLUMNS, kBoundariesTable)
CORVANE_RECORD_AND_COMPANION(DbAiContribution, AiContributionsCompanion, CORVANE_AI_CONTRIBUTIONS_COLUMNS,
                             kAiContributionsTable)
CORVANE_RECORD_AND_COMPANION(DbNodeChatMessage, NodeChatMessagesCompanion, CORVANE_NODE_CHAT_MESSAGES_COLUMNS,
                             kNodeChatMessagesTable)
CORVANE_RECORD_AND_COMPANION(DbMapChatMessage, MapChatMessagesCompanion, CORVANE_MAP_CHAT_MESSAGES_COLUMNS,
                             kMapChatMessagesTable)
CORVANE_RECORD_AND_COMPANION(DbProviderCredential, ProviderCredentialsCompanion, CORVANE_PROVIDER_CREDENTIALS_COLUMNS,
                             kProviderCredentialsTable)
CORVANE_ROW_RECORD(DbDeletion, CORVANE_DELETIONS_COLUMNS, kDeletionsTable)
CORVANE_RECORD_AND_COMPANION(DbSyncPeer, SyncPeersCompanion, CORVANE_SYNC_PEERS_COLUMNS, kSyncPeersTable)
CORVANE_ROW_RECORD(DbMapVersionVector, CORVANE_MAP_VERSION_VECTORS_COLUMNS, kMapVersionVectorsTable)
CORVANE_RECORD_AND_COMPANION(DbMapViewState, MapViewStatesCompanion, CORVANE_MAP_VIEW_STATES_COLUMNS,
                             kMapViewStatesTable)

#undef CORVANE_RECORD_AND_COMPANION
#undef CORVANE_COMPANION
#undef CORVANE_ROW_RECORD
#undef CORVANE_FIELD_MEMBER
#undef CORVANE_COMPANION_FIELD
#undef CORVANE_RECORD_FIELD

// The five rows that a branch restore writes back convert into companions.
inline NodesCompanion toCompanion(const DbNode& r) { return companionFromRecord<NodesCompanion>(r); }
// Overloading on the record type lets a caller write toCompanion(row) without naming the companion
// type.
inline EdgesCompanion toCompanion(const DbEdge& r) { return companionFromRecord<EdgesCompanion>(r); }
// A nullable field without a value stays absent, so writing this companion over an existing
// boundary keeps that column's stored value.
inline BoundariesCompanion toCompanion(const DbBoundary& r) { return companionFromRecord<BoundariesCompanion>(r); }
// The companion type must be spelled out because the template cannot deduce it from the record
// argument.
inline AiContributionsCompanion toCompanion(const DbAiContribution& r) {
  return companionFromRecord<AiContributionsCompanion>(r);
}
// The rowid stays absent, since a record has no rowid member to copy from.
inline NodeChatMessagesCompanion toCompanion(const DbNodeChatMessage& r) {
  return companionFromRecord<NodeChatMessagesCompanion>(r);
}

} // namespace corvane::schema
