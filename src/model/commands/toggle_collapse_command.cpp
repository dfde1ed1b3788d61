#include "model/commands/toggle_collapse_command.h"

namespace corvane {

QString ToggleCollapseCommand::label() const {
  return node_.collapsed ? QStringLiteral("Expand node") : QStringLiteral("Collapse node");
}

NodeRowUpdate ToggleCollapseCommand::rowUpdate(bool undoing) const {
  NodeRowUpdate update{node_.id, {}};
  update.changes.collapsed = foldWritten(undoing);
  return update;
}

std::optional<QHash<QString, schema::NodesCompanion>> ToggleCollapseCommand::writtenNodeRows() const {
  if (!written_) return std::nullopt;
  return QHash<QString, schema::NodesCompanion>{{node_.id, *written_}};
}

bool ToggleCollapseCommand::addWrittenNodeRows(QHash<QString, schema::NodesCompanion>& rows) const {
  if (written_) addWrittenColumns(rows, node_.id, *written_);
  return written_.has_value();
}

void ToggleCollapseCommand::rowWritten(bool undoing, const QDateTime& modifiedAt) {
  // Set where it stands: a batch keeps thousands of these, each companion about a kilobyte.
  written_.emplace();
  written_->collapsed = foldWritten(undoing);
  written_->modifiedAt = modifiedAt;
}

void ToggleCollapseCommand::write(bool undoing) {
  written_.reset(); // a write that throws leaves nothing known
  rowWritten(undoing, database_.updateNode(node_, rowUpdate(undoing).changes));
}

} // namespace corvane
