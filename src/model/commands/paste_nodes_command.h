#pragma once

#include "model/commands/edit_command.h"
#include "model/map_node.h"
#include "model/node_measurer.h"
#include "storage/store/maps/removed_branch_rows.h"

#include <QHash>

#include <functional>
#include <optional>

namespace corvane {

class AppDatabase;

// Pastes nodes (already given fresh ids and hung under the target by the caller) and, for a cut,
// removes the cut nodes, all in one transaction. A cut pasted into another sheet or map brings
// the relations between the cut nodes, their chats and their AI contributions along to the new
// ids (`newIdOfCut`: cut node id -> pasted node id); relations that reach outside the cut stay
// behind with the removed rows, so undo puts them back.
class PasteNodesCommand : public EditCommand {
 public:
  struct Input {
    QList<MapNode> pastedNodes;
    QList<MapNode> sheetNodes;  // the target sheet's nodes, the target marked expanded
    QString rootNodeId;
    NodeMeasurer* measurer = nullptr;
    QList<MapNode> cutSources;  // the whole cut branch; empty for a copy
    QHash<QString, QString> newIdOfCut;
    std::function<void()> afterStep;
  };

  // Throws InvalidArgumentError when a cut node and a pasted node share an id: a cut within its
  // own sheet is a reparent, and pasting it here would delete what it pasted.
  PasteNodesCommand(AppDatabase& database, Input input);

  QString label() const override;
  void execute() override;
  void undo() override;

  const QList<MapNode>& pastedNodes() const { return pasted_; }
  // The cut stays in the sheet it came from (and keeps its analysis attributes).
  bool isMoveWithinSheet() const;

 private:
  void writePasted();
  void removePasted();
  void bringExtrasAlong(const QList<RemovedBranchRows>& removedCut);

  AppDatabase& database_;
  QList<MapNode> pasted_;
  QList<MapNode> sheetNodes_;
  QString rootNodeId_;
  NodeMeasurer* measurer_;
  QList<MapNode> cutSources_;
  QHash<QString, QString> newIdOfCut_;
  std::function<void()> afterStep_;
  std::optional<QList<RemovedBranchRows>> cutSnapshots_;
  std::optional<QList<RemovedBranchRows>> pastedSnapshots_;
};

} // namespace corvane
