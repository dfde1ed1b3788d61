#pragma once

#include "view/canvas/node_drop_handler.h"

#include <functional>

namespace corvane {

class NodeMeasurer;
class UndoHistories;
struct MapNode;

// Turns what the canvas decides at a drop into one undoable history entry of the map: a re-parent
// through the insertion helpers, or a move of the dropped nodes.
class CanvasDropCommands : public NodeDropHandler {
 public:
  struct ShownSheet {
    QString rootNodeId;
    QList<MapNode> nodes;
  };

  // `shownSheet` reads the sheet the canvas shows from the map's current document.
  CanvasDropCommands(UndoHistories& histories, QString mapId, NodeMeasurer& measurer,
                     std::function<ShownSheet()> shownSheet);

  void reparentNodes(const QString& targetId, const QStringList& nodeIds, const QList<DroppedPlace>& moves) override;
  void moveNodes(const QList<DroppedPlace>& moves, const QString& grabbedId) override;

 private:
  UndoHistories& histories_;
  QString mapId_;
  NodeMeasurer& measurer_;
  std::function<ShownSheet()> shownSheet_;
};

} // namespace corvane
