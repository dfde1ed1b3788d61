/*
 * Flips a node's fold and remembers the last write. The value comes from the node as held, which
 * no write alters, so execute and undo each write a fixed state however often they run. The
 * command can write by itself, or hand out its row update and be told afterwards that it was
 * written; both paths end in the same record, from which the written rows are reported.
 */
#include "model/commands/toggle_collapse_command.h"

namespace corvane {

QString ToggleCollapseCommand::label() const {
  return node_.collapsed ? QStringLiteral("Expand node") : QStringLiteral("Collapse node");
}

namespace {

// The fold alone, collapsed or expanded: every step of a batch shares one of the two.
std::shared_ptr<const schema::NodesCompanion> foldChange(bool collapsed) {
  const auto make = [](bool folded) {
    auto changes = std::make_shared<schema::NodesCompanion>();
    changes->collapsed = folded;
    return std::shared_ptr<const schema::NodesCompanion>(std::move(changes));
  };
  static const std::shared_ptr<const schema::NodesCompanion> collapsing = make(true);
  static const std::shared_ptr<const schema::NodesCompanion> expanding = make(false);
  return collapsed ? collapsing : expanding;
}

} // namespace

NodeRowUpdate ToggleCollapseCommand::rowUpdate(bool undoing) const { return {node_.id, foldChange(foldWritten(undoing))}; }

// Reads the record unchecked, so callers must first test that there is one.
schema::NodesCompanion ToggleCollapseCommand::writtenRow() const {
  schema::NodesCompanion row;
  row.collapsed = written_->collapsed;
  row.modifiedAt = written_->modifiedAt;
  return row;
}

std::optional<QHash<QString, schema::NodesCompanion>> ToggleCollapseCommand::writtenNodeRows() const {
  if (!written_) return std::nullopt;
  return QHash<QString, schema::NodesCompanion>{{node_.id, writtenRow()}};
}

// False means no write is known, and the table is then left as it was.
bool ToggleCollapseCommand::addWrittenNodeRows(QHash<QString, schema::NodesCompanion>& rows) const {
  if (written_) addWrittenColumns(rows, node_.id, writtenRow());
  return written_.has_value();
}

void ToggleCollapseCommand::rowWritten(bool undoing, const QDateTime& modifiedAt) {
  written_ = Written{foldWritten(undoing), modifiedAt};
}

void ToggleCollapseCommand::write(bool undoing) {
  written_.reset(); // a write that throws leaves nothing known
  // The update is evaluated first, as an argument, so the record is made only once it has returned
  // the modified time.
  rowWritten(undoing, database_.updateNode(node_, *foldChange(foldWritten(undoing))));
}

} // namespace corvane
