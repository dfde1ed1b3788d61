#pragma once

#include "model/map_node.h"
#include "model/map_records.h"
#include "view/canvas/spatial_index.h"
#include "view/paint/outline_rows.h"
#include "view/paint/sharded_by_id.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class QPainter;

namespace corvane {

using AnchorMap = ShardedById<QPointF>;
using BoxMap = ShardedById<QRectF>;

// What the edge layer draws, handed over once per build of the layer. The node list and the
// anchor map are shared so that an unchanged layer is recognised by identity, without comparing
// every entry.
struct EdgePainterInput {
  std::shared_ptr<const QList<MapNode>> nodes;
  QList<MapRelation> relations;
  std::shared_ptr<const AnchorMap> anchors;
  quint64 changeToken = 0;
  QColor defaultConnectorColor;
  QColor defaultRelationColor;
  QHash<QString, QColor> connectorColors; // branch colours by node id
  // The node boxes, when known: relations then start and end at the box edges, so that their
  // arrowheads are not hidden under the nodes drawn above them.
  std::shared_ptr<const BoxMap> nodeBoxes;
};

// Where a relation's curve leaves the source box and enters the target box (the anchors when a
// box is missing, or the two boxes overlap).
std::pair<QPointF, QPointF> relationEnds(QPointF source, QPointF target, const std::optional<QRectF>& sourceBox,
                                         const std::optional<QRectF>& targetBox);

// One arrowhead: the open kind is stroked, circles and squares are filled. Each end carries its
// own paint so that one end's fill never leaks into the other's stroke.
struct ArrowMark {
  QPainterPath path;
  bool filled = false;
};

// The arrowhead of `type` at `tip`, pointing away from `from`; none for ArrowType::none.
std::optional<ArrowMark> arrowMark(ArrowType type, QPointF tip, QPointF from);

// The arrowheads of a relation in drawing order: the target end first, then the source end.
QList<ArrowMark> relationArrowMarks(const RelationStyle& style, QPointF source, QPointF target);

// The fill outline of a connector's stroke by its slot, built once for a frame painted in bands
// (null where there is none): each band fills the outline the paint engine would have stroked
// instead of stroking the curve again.
using ConnectorOutlineOf = std::function<const OutlineRows*(int slot)>;

// The ends of the connector to the node in `slot`, its parent's centre and its own (none where
// either has none), from a caller that knows them by slot: a refile of thousands of moved nodes
// then looks no id up. They must be the centres the anchors hold for the node and its parent.
using ConnectorEndsOf = std::function<std::optional<std::pair<QPointF, QPointF>>(int slot)>;

// The connectors from every node to its parent and the relations between nodes of one sheet.
class EdgePainter {
 public:
  // Resolves every connector's ends and colour once and indexes them, so a frame touches only
  // the connectors that cross the visible part of the sheet. With `run`, thousands of connectors
  // are resolved over its parts (each reads the input and writes only its own connectors); the
  // index files them in order after.
  explicit EdgePainter(EdgePainterInput input, const PartsRunner& run = {});
  // A layer whose connectors are those of `same` (every connector's ends and colour are
  // unchanged), with `input`'s nodes, relations and boxes; the connectors are shared, not
  // resolved again. It keeps `same`'s layer key when its relations are drawn alike too.
  EdgePainter(EdgePainterInput input, const EdgePainter& same);
  // The layer of `input`, whose nodes are those of `earlier` in the same order (a fold shows or
  // hides some of them): every connector is resolved again, and only those that changed are
  // filed anew in a copy of `earlier`'s index.
  static EdgePainter refiled(EdgePainterInput input, const EdgePainter& earlier);
  // The same for nodes added, removed or reordered: `earlierSlots` holds, per node of `input`,
  // its place among `earlier`'s nodes (-1 for a new one; those that stay keep their order). With
  // `touched` (ascending places in `input`), only those connectors are resolved again: the caller
  // knows every other one kept its ends; colours that differ from `earlier`'s resolve them all.
  // With `endsOf`, each connector resolved takes its ends from there instead of the anchors; with
  // `run`, the moves in the index of thousands of connectors are spread over its parts.
  static EdgePainter refiled(EdgePainterInput input, const EdgePainter& earlier, const std::vector<int>& earlierSlots,
                             const std::vector<int>* touched = nullptr, const ConnectorEndsOf& endsOf = {},
                             const PartsRunner& run = {});
  // The layer of `input` after an edit that also moved every node shown before and after by
  // `shift` (the whole sheet shifted into its margin): `earlier`'s connectors are moved by it,
  // their index translated rather than filed anew, and then refiled as above (with `earlierSlots`
  // and `touched` where nodes came, went or moved otherwise; without, every connector is resolved
  // again). Every connector moved, so a comparison with `earlier` looks at all of them.
  static EdgePainter shifted(EdgePainterInput input, const EdgePainter& earlier, QPointF shift,
                             const std::vector<int>* earlierSlots = nullptr, const std::vector<int>* touched = nullptr,
                             const ConnectorEndsOf& endsOf = {}, const PartsRunner& run = {});
  // This layer without its node list, kept to be taken up again by the constructor above once the
  // sheet is back to nodes it draws alike: it holds no version of the list the canvas patches.
  EdgePainter withoutNodes() const;

  // Draws what crosses `visible` (scene coordinates); an empty rectangle draws everything.
  void paint(QPainter& painter, const QRectF& visible = {}) const;
  // Draws what crosses any of `areas` (scene coordinates) in the order a paint of `visible` draws
  // it, each curve built as that paint builds it: under a clip to the areas the pixels there are
  // the ones the paint of `visible` gives.
  void paint(QPainter& painter, const QRectF& visible, const std::vector<QRectF>& areas) const;
  // The two steps of that paint, for a caller that strokes the connectors in runs: the slots of the
  // connectors it strokes, in its order; the stroke of some of them (ascending slots), each filled
  // through its outline where `outlineOf` gives one; and the relations, drawn over the connectors.
  // A painter held to some rows fills, of each outline, only the pieces near them: `reachedRows`
  // spans those rows in the scene, widened by a pixel or more (`OutlineRows::near`).
  std::vector<int> connectorsDrawn(const QRectF& visible, const std::vector<QRectF>& areas) const;
  void strokeConnectors(QPainter& painter, const QRectF& visible, std::span<const int> drawn,
                        const ConnectorOutlineOf& outlineOf = {}, const QRectF& reachedRows = {}) const;
  void paintRelations(QPainter& painter, const QRectF& visible, const std::vector<QRectF>& areas) const;

  // Whether the raster engine strokes connectors seen through `shown` by filling an outline, which
  // `connectorOutline` then builds as it does; a pen thinner than a pixel it draws with a line
  // stroker of its own.
  static bool strokedThroughOutlines(const QTransform& shown);
  // The width of every connector's pen, in scene units.
  static double connectorPenWidth();
  // The outline the raster engine fills for the connector in `slot` in a paint of `visible`.
  QPainterPath connectorOutline(int slot, const QRectF& visible) const;
  // The ends of the connector in `slot` (scene coordinates): at its parent, then at its node. The
  // curve runs monotonically between them and stays in their box.
  std::pair<QPointF, QPointF> connectorEnds(int slot) const;
  // Boxes (scene coordinates) that hold everything one of the two layers draws over `area` and
  // the other does not: the connectors drawn by only one of them, in pieces no longer than
  // `pieceLimit` before their pen, and the relations of both unless they are drawn alike.
  std::vector<QRectF> differencesFrom(const EdgePainter& other, const QRectF& area, double pieceLimit) const;
  // Whether this layer draws `other`'s connectors or was refiled from them: `differencesFrom` it then
  // looks at the refiled slots only, instead of weighing every connector of both.
  bool refiledFrom(const EdgePainter& other) const {
    return connectors_ == other.connectors_ || refiledFrom_.lock() == other.connectors_;
  }
  bool shouldRepaint(const EdgePainter& old) const;
  // Layers with the same key draw the same pixels, so an image of one stands for the other.
  quint64 layerKey() const { return layerKey_; }

  const EdgePainterInput& input() const { return input_; }

 private:
  // The areas clipped to `visible`, as every paint over areas takes them; none where none is left
  // of areas asked for, and nothing is drawn.
  static std::optional<std::vector<QRectF>> areasInView(const QRectF& visible, const std::vector<QRectF>& areas);
  std::vector<int> crossing(const std::vector<QRectF>& areas) const;
  void paintRelationsIn(QPainter& painter, const std::vector<QRectF>& areas) const;

  struct Connector {
    QPointF from;
    QPointF to;
    QColor color;
    bool operator==(const Connector&) const = default;
  };
  friend size_t qHash(const Connector& connector, size_t seed);

  // One entry per input node, in the input's order (the drawing order): none where the node or
  // its parent has no anchor. The index numbers them by that place.
  struct Connectors {
    std::vector<std::optional<Connector>> list;
    SpatialIndex index;
  };
  EdgePainter(EdgePainterInput input, std::shared_ptr<const Connectors> connectors);
  // Per node of `input`, its own place, where `earlier`'s nodes have the same ids in the same order.
  static std::optional<std::vector<int>> sameSlots(const EdgePainterInput& input, const EdgePainter& earlier);
  // `refiled` of `earlier`'s connectors moved by `shift` first (zero: as they are).
  static EdgePainter refiledMoving(EdgePainterInput input, const EdgePainter& earlier, QPointF shift,
                                   const std::vector<int>& earlierSlots, const std::vector<int>* touched,
                                   const ConnectorEndsOf& endsOf, const PartsRunner& run);
  std::optional<Connector> resolve(const MapNode& node) const;
  std::optional<Connector> resolve(int slot, const ConnectorEndsOf& endsOf) const;

  EdgePainterInput input_;
  std::shared_ptr<const Connectors> connectors_;
  // For a refiled layer: the connectors it was refiled from (not kept alive by it) and the slots
  // whose connector changed, each with its slot in that layer (-1: none), so a comparison with
  // that layer looks at those slots only.
  std::weak_ptr<const Connectors> refiledFrom_;
  std::vector<std::pair<int, int>> refiledSlots_;
  quint64 layerKey_;
};

} // namespace corvane
