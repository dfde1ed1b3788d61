/*
 * Holds the two sides of a group move: node copies that carry the new positions, and a separate
 * table of the old ones. Execute reads only the former and undo only the latter, so both need the
 * same node ids for undo to put back every move.
 */
#pragma once

#include "model/commands/edit_command.h"
#include "model/map_node.h"
#include "storage/store/app_database.h"

#include <QHash>
#include <QList>

namespace corvane {

// Moves a group of nodes to new positions and back: the neighbours of a node whose box changed.
class ReflowGroupCommand : public EditCommand {
 public:
  ReflowGroupCommand(AppDatabase& database, QList<MapNode> affectedNodes, QHash<QString, MapNode> movedNodes,
                     QHash<QString, NodePosition> oldPositions)
      : database_(database),
        affectedNodes_(std::move(affectedNodes)),
        movedNodes_(std::move(movedNodes)),
        oldPositions_(std::move(oldPositions)) {}

  QString label() const override { return QStringLiteral("Reflow group"); }
  void execute() override;
  void undo() override;
  // An empty group answers with an empty set, not with nullopt.
  std::optional<QSet<QString>> writtenNodeIds() const override {
    return QSet<QString>(movedNodes_.keyBegin(), movedNodes_.keyEnd());
  }

  const QList<MapNode>& affectedNodes() const { return affectedNodes_; }
  const QHash<QString, MapNode>& movedNodes() const { return movedNodes_; }

 private:
  // Held by reference, so the database must outlive the command.
  AppDatabase& database_;
  QList<MapNode> affectedNodes_;
  QHash<QString, MapNode> movedNodes_;
  QHash<QString, NodePosition> oldPositions_;
};

} // namespace corvane
