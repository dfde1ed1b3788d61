#pragma once

#include "storage/sql/table_change.h"

#include <array>
#include <string_view>

namespace corvane::schema {

// A delete (or a change of no kind) in `parent` is also reported as a delete in `child`: one rule
// per column declared with ON DELETE CASCADE.
struct CascadeRule {
  std::string_view parent;
  std::string_view child;
};

inline constexpr std::array<CascadeRule, 16> kCascadeRules{{
    {"maps", "sheets"},
    {"maps", "nodes"},
    {"sheets", "nodes"},
    {"maps", "edges"},
    {"sheets", "edges"},
    {"maps", "named_styles"},
    {"maps", "boundaries"},
    {"sheets", "boundaries"},
    {"maps", "ai_contributions"},
    {"maps", "node_chat_messages"},
    {"nodes", "node_chat_messages"},
    {"maps", "map_chat_messages"},
    {"maps", "deletions"},
    {"maps", "sync_peers"},
    {"maps", "map_version_vectors"},
    {"maps", "map_view_states"},
}};

// The report widened by the rules, applied until nothing new comes up. Inserts and updates are
// never widened. The application database hands it to its connection's notifier:
//   db.notifier().setWiden(schema::applyCascadeRules);
sql::TableChanges applyCascadeRules(const sql::TableChanges& changes);

} // namespace corvane::schema
