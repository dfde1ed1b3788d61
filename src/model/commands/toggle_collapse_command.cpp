#include "model/commands/toggle_collapse_command.h"

#include "storage/store/app_database.h"

namespace corvane {

QString ToggleCollapseCommand::label() const {
  return node_.collapsed ? QStringLiteral("Expand node") : QStringLiteral("Collapse node");
}

void ToggleCollapseCommand::write(bool collapsed) {
  schema::NodesCompanion changes;
  changes.collapsed = collapsed;
  database_.updateNode(node_, changes);
}

} // namespace corvane
