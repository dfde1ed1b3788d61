#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane {

// One node's new place after a drop, relative to the sheet root's centre, with its stored place
// before the drop (none when it had none) for the undo; the edit commands make a `NodeMove` of it.
struct DroppedPlace {
  QString nodeId;
  double newX = 0;
  double newY = 0;
  std::optional<double> oldX;
  std::optional<double> oldY;

  bool operator==(const DroppedPlace&) const = default;
};

// Receives what a node drop decided; the editor turns each call into one undoable command.
class NodeDropHandler {
 public:
  virtual ~NodeDropHandler() = default;
  // The grabbed node (first in `nodeIds`) goes under `targetId`; the other ids are its subtree,
  // which travels with it. `moves` hold the dropped places of all of them.
  virtual void reparentNodes(const QString& targetId, const QStringList& nodeIds, const QList<DroppedPlace>& moves) = 0;
  // The nodes keep their parents and take the new places.
  virtual void moveNodes(const QList<DroppedPlace>& moves, const QString& grabbedId) = 0;
};

} // namespace corvane
