/*
 * Widens a change report by following the cascade rules from parent to child with a work list. A
 * delete in "sheets" adds nodes, edges and boundaries, and through nodes also node_chat_messages.
 */
#include "storage/schema/cascade_rules.h"

#include "storage/schema/column_definition.h"

#include <vector>

namespace corvane::schema {

sql::TableChanges applyCascadeRules(const sql::TableChanges& changes) {
  std::vector<sql::TableChange> work(changes.begin(), changes.end());
  sql::TableChanges result;
  while (!work.empty()) {
    sql::TableChange change = std::move(work.back());
    work.pop_back();
    result.insert(change);
    if (change.kind && *change.kind != sql::ChangeKind::delete_) continue;
    for (const auto& rule : kCascadeRules) {
      if (toQString(rule.parent) != change.table) continue;
      sql::TableChange widened{toQString(rule.child), sql::ChangeKind::delete_};
      // Deletes already reported are not queued again, so even rules forming a cycle would end.
      if (!result.contains(widened)) work.push_back(std::move(widened));
    }
  }
  return result;
}

} // namespace corvane::schema
