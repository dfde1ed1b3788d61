#pragma once

#include "storage/sql/connection.h"

namespace corvane::schema {

// Issues every index statement whose table is there (all with IF NOT EXISTS). The three sync
// indexes are issued without a test: their tables exist after a create or an upgrade past the
// revision step.
void ensureIndexes(sql::Connection& db);

// "CREATE UNIQUE INDEX IF NOT EXISTS idx_<t>_map_origin ON <t> (map_id, origin_id)", or the maps form.
QString originIndexSql(std::string_view table);

inline constexpr const char* kNodeChatIndexSql =
    "CREATE INDEX IF NOT EXISTS idx_node_chat_messages_map_node_created_at ON node_chat_messages (map_id, node_id, "
    "created_at)";
inline constexpr const char* kMapChatIndexSql =
    "CREATE INDEX IF NOT EXISTS idx_map_chat_messages_map_created_at ON map_chat_messages (map_id, created_at)";

} // namespace corvane::schema
