#pragma once

#include "model/commands/edit_command.h"
#include "model/commands/reflow_group_command.h"
#include "model/commands/resize_context.h"
#include "storage/schema/row_records.h"

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class AppDatabase;

// One column of a node's row written from a node's full row: the members differ only in the
// column they copy.
using NodeColumnCopy = std::function<void(const schema::NodesCompanion& from, schema::NodesCompanion& to)>;

// The shape every single-field edit of a node shares: execute writes the column from the edited
// copy of the node, undo from the node as the command was built; with a resize context, a
// change of the node's box moves its neighbours by a reflow that undo takes back first. The
// reflow is worked out on the first run and run again by a redo.
class NodeFieldCommand : public EditCommand {
 public:
  NodeFieldCommand(AppDatabase& database, MapNode node, const MapNodeChanges& changes, NodeColumnCopy column,
                   bool clearsEmbedding, QString label, std::optional<ResizeContext> resize);

  QString label() const override { return label_; }
  void execute() override;
  void undo() override;
  std::optional<QSet<QString>> writtenNodeIds() const override { return written_; }

  const MapNode& node() const { return node_; }
  const MapNode& edited() const { return edited_; }
  // The reflow the last execute ran while it is not undone, or null.
  const ReflowGroupCommand* reflow() const { return reflowApplied_ ? reflow_.get() : nullptr; }

 private:
  void write(const MapNode& from);
  std::unique_ptr<ReflowGroupCommand> reflowIfResized() const;

  AppDatabase& database_;
  MapNode node_;
  MapNode edited_;
  NodeColumnCopy column_;
  bool clearsEmbedding_;
  QString label_;
  std::optional<ResizeContext> resize_;
  std::unique_ptr<ReflowGroupCommand> reflow_;
  bool reflowApplied_ = false;
  QSet<QString> written_;
};

} // namespace corvane

namespace corvane {

// A member of the family, described by a field type with: `Value`, `label()`, `clearsEmbedding`,
// `column(from, to)` copying its one column and `changes(node, value)` giving the edited node.
template <class Field>
class BasicNodeFieldCommand : public NodeFieldCommand {
 public:
  BasicNodeFieldCommand(AppDatabase& database, const MapNode& node, const typename Field::Value& value,
                        std::optional<ResizeContext> resize = std::nullopt)
      : NodeFieldCommand(database, node, Field::changes(node, value), &Field::column, Field::clearsEmbedding,
                         Field::label(), std::move(resize)) {}
};

} // namespace corvane
