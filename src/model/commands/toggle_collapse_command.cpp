#include "model/commands/toggle_collapse_command.h"

namespace corvane {

QString ToggleCollapseCommand::label() const {
  return node_.collapsed ? QStringLiteral("Expand node") : QStringLiteral("Collapse node");
}

NodeRowUpdate ToggleCollapseCommand::rowUpdate(bool undoing) const {
  NodeRowUpdate update{node_.id, {}};
  update.changes.collapsed = undoing ? node_.collapsed : !node_.collapsed;
  return update;
}

std::optional<QSet<QString>> ToggleCollapseCommand::writtenNodeColumns() const {
  // Execute and undo write the same columns.
  QSet<QString> columns;
  for (const schema::ColumnEntry& entry : rowUpdate(false).changes.columnMap()) columns.insert(entry.column);
  return columns;
}

void ToggleCollapseCommand::write(bool undoing) { database_.updateNode(node_, rowUpdate(undoing).changes); }

} // namespace corvane
