#pragma once

#include "model/commands/edit_command.h"
#include "model/commands/node_row_step.h"
#include "model/map_node.h"

namespace corvane {

// Collapses an expanded node or expands a collapsed one; the label follows the node as held.
class ToggleCollapseCommand : public EditCommand, public NodeRowStep {
 public:
  ToggleCollapseCommand(AppDatabase& database, MapNode node) : database_(database), node_(std::move(node)) {}

  QString label() const override;
  void execute() override { write(false); }
  void undo() override { write(true); }
  std::optional<QSet<QString>> writtenNodeIds() const override { return QSet<QString>{node_.id}; }
  std::optional<QHash<QString, schema::NodesCompanion>> writtenNodeRows() const override;
  bool addWrittenNodeIds(QSet<QString>& ids) const override {
    ids.insert(node_.id);
    return true;
  }
  bool addWrittenNodeRows(QHash<QString, schema::NodesCompanion>& rows) const override;

  AppDatabase& database() const override { return database_; }
  const QString& mapId() const override { return node_.mapId; }
  NodeRowUpdate rowUpdate(bool undoing) const override;
  void rowWritten(bool undoing, const QDateTime& modifiedAt) override;

 private:
  void write(bool undoing);
  // The fold execute writes, or undo with `undoing`.
  bool foldWritten(bool undoing) const { return undoing ? node_.collapsed : !node_.collapsed; }

  // The last write as written, kept as its two columns: a batch's steps are told of their write
  // before its commit, and a companion each (about a kilobyte) is built only when the rows are
  // asked for, alongside the commit.
  struct Written {
    bool collapsed = false;
    QDateTime modifiedAt;
  };
  schema::NodesCompanion writtenRow() const;

  AppDatabase& database_;
  MapNode node_;
  std::optional<Written> written_;
};

} // namespace corvane
