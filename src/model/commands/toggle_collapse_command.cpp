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
  // What rowUpdate writes, either way: a collapse of every branch asks thousands of toggles.
  static const QSet<QString> fold{QStringLiteral("collapsed")};
  return fold;
}

void ToggleCollapseCommand::write(bool undoing) { database_.updateNode(node_, rowUpdate(undoing).changes); }

} // namespace corvane
