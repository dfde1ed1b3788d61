#pragma once

#include "model/map_node.h"
#include "model/subtree_ids.h"
#include "view/canvas/node_drop_handler.h"
#include "view/canvas/spatial_index.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QSet>
#include <QString>

#include <optional>

namespace corvane {

// What releasing a dragged node means.
struct DropOutcome {
  enum class Kind { nothing, pan, reparent, move };
  Kind kind = Kind::nothing;
  QPointF panOffset; // scene units, for a dragged root
  QString grabbedId;
  QString targetId;    // for a re-parent
  QStringList nodeIds; // the dragged nodes on the sheet, the grabbed one first
  QList<DroppedPlace> moves;
};

// The drag of one node (with its subtree) over the sheet, in scene units whatever the zoom: the
// canvas converts pointer movement before handing it over.
class NodeDrag {
 public:
  static constexpr double dropDistance = 80;

  void start(const QString& grabbedId, const QList<MapNode>& sheetNodes, const QHash<QString, QPointF>& positions,
             const QString& rootId);
  void update(QPointF sceneDelta);
  // Ends the drag; the dropped nodes stay drawn at their dropped offset (see pending) until the
  // caller learns the result was stored and calls clearPending.
  DropOutcome end();

  bool active() const { return !grabbedId_.isEmpty(); }
  const QString& grabbedId() const { return grabbedId_; }
  QPointF offset() const { return offset_; }
  const QSet<QString>& draggedIds() const { return draggedIds_; }
  // The node nearest to the grabbed node's dragged centre and strictly closer than the drop
  // distance, among those not dragged; the first in sheet order wins a tie. None for the root.
  const std::optional<QString>& dropTargetId() const { return dropTargetId_; }

  // Where a node is drawn now: moved by the drag or by a drop that has not been reloaded yet.
  QPointF shownCentre(const QString& nodeId, QPointF layoutCentre) const;
  bool hasPending() const { return !pendingIds_.isEmpty(); }
  void clearPending();

 private:
  QString grabbedId_;
  QString rootId_;
  QPointF offset_;
  QSet<QString> draggedIds_;
  QHash<QString, QPointF> startCentres_;
  QList<MapNode> nodes_;
  QHash<QString, QPointF> positions_;
  std::optional<QString> dropTargetId_;
  // The possible drop targets in sheet order, indexed by their centres so that a drag step
  // looks only at the nodes near the pointer.
  struct Candidate {
    QString id;
    QPointF centre;
  };
  std::vector<Candidate> candidates_;
  SpatialIndex candidateIndex_{2 * dropDistance};
  QSet<QString> pendingIds_;
  QPointF pendingOffset_;
};

} // namespace corvane
