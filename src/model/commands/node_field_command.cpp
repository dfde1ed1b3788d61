#include "model/commands/node_field_command.h"

#include "model/commands/resize_reflow.h"
#include "storage/store/app_database.h"

namespace corvane {

NodeFieldCommand::NodeFieldCommand(AppDatabase& database, MapNode node, const MapNodeChanges& changes,
                                   NodeColumnCopy column, bool clearsEmbedding, QString label,
                                   std::optional<ResizeContext> resize)
    : database_(database),
      node_(std::move(node)),
      edited_(node_.copyWith(changes)),
      column_(std::move(column)),
      clearsEmbedding_(clearsEmbedding),
      label_(std::move(label)),
      resize_(std::move(resize)) {}

void NodeFieldCommand::execute() {
  written_ = {node_.id};
  write(edited_);
  if (resize_) {
    // The first run works the reflow out; a redo moves the same neighbours the same way, so the
    // sheet list the context holds (a version of the editor's, which would make every later
    // patch of it copy the sheet while this step stays in the history) is let go.
    reflow_ = reflowIfResized();
    resize_.reset();
  }
  if (!reflow_) return;
  reflow_->execute();
  written_.unite(*reflow_->writtenNodeIds());
  reflowApplied_ = true;
}

void NodeFieldCommand::undo() {
  written_ = {node_.id};
  if (reflowApplied_) {
    written_.unite(*reflow_->writtenNodeIds());
    reflow_->undo();
    reflowApplied_ = false;
  }
  write(node_);
}

void NodeFieldCommand::write(const MapNode& from) {
  schema::NodesCompanion changes;
  column_(from.toRow(), changes);
  if (clearsEmbedding_) changes.embedding = std::optional<QByteArray>();
  database_.updateNode(node_, changes);
}

std::unique_ptr<ReflowGroupCommand> NodeFieldCommand::reflowIfResized() const {
  if (!resize_->measurer) return nullptr;
  const bool isRoot = node_.id == resize_->rootNodeId;
  const QSizeF before = resize_->measurer->measure(node_, isRoot);
  const QSizeF after = resize_->measurer->measure(edited_, isRoot);
  if (before.width() == after.width() && before.height() == after.height()) return nullptr;
  auto reflow = std::make_unique<ReflowGroupCommand>(reflowForEditedNode(database_, edited_, *resize_));
  if (reflow->movedNodes().isEmpty()) return nullptr;
  return reflow;
}

} // namespace corvane
