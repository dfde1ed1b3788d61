#include "view/paint/edge_painter.h"

#include "view/canvas/parts_runner.h"
#include "view/paint/connector_path.h"
#include "view/paint/hex_color.h"

#include <QPainter>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace corvane {

namespace {

constexpr double connectorWidth = 1.5;
constexpr double arrowWing = 10;
constexpr double arrowSpread = 0.4;

// A curve between two points stays inside the box of its ends (see the connector index).
QRectF reachOf(QPointF a, QPointF b, double margin) {
  return QRectF(a, b).normalized().adjusted(-margin, -margin, margin, margin);
}

// Whether the box meets any of the areas; no areas stand for the whole sheet.
bool crossesAny(const std::vector<QRectF>& areas, const QRectF& box) {
  if (areas.empty()) return true;
  return std::any_of(areas.begin(), areas.end(), [&](const QRectF& area) { return box.intersects(area); });
}

void drawMark(QPainter& painter, const ArrowMark& mark, const QPen& stroke) {
  if (mark.filled) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(stroke.color());
  } else {
    painter.setPen(stroke);
    painter.setBrush(Qt::NoBrush);
  }
  painter.drawPath(mark.path);
}

// The curve parameter, between `inside` and `outside`, where the curve crosses the box edge.
double crossing(const QPainterPath& curve, const QRectF& box, double inside, double outside) {
  for (int i = 0; i < 16; ++i) {
    const double mid = (inside + outside) / 2;
    (box.contains(curve.pointAtPercent(mid)) ? inside : outside) = mid;
  }
  return outside;
}

quint64 newLayerKey() {
  static std::atomic<quint64> last{0};
  return ++last;
}

std::optional<QRectF> boxIn(const EdgePainterInput& input, const QString& id) {
  if (!input.nodeBoxes) return std::nullopt;
  const QRectF* found = input.nodeBoxes->find(id);
  return found ? std::optional(*found) : std::nullopt;
}

// Whether the relations of the two inputs run between the same points in the same paint; their
// curves end at the boxes, so those of their ends must match as well.
bool relationsDrawnAlike(const EdgePainterInput& a, const EdgePainterInput& b) {
  if (a.relations != b.relations || a.defaultRelationColor != b.defaultRelationColor || a.anchors != b.anchors)
    return false;
  for (const MapRelation& relation : a.relations)
    for (const QString& id : {relation.sourceId, relation.targetId})
      if (boxIn(a, id) != boxIn(b, id)) return false;
  return true;
}

// A relation with the ends its curve is drawn between.
struct DrawnRelation {
  MapRelation relation;
  QPointF from;
  QPointF to;
  bool operator==(const DrawnRelation&) const = default;
};

std::vector<DrawnRelation> drawnRelations(const EdgePainterInput& input);

} // namespace

std::pair<QPointF, QPointF> relationEnds(QPointF source, QPointF target, const std::optional<QRectF>& sourceBox,
                                         const std::optional<QRectF>& targetBox) {
  if (!sourceBox || !targetBox || sourceBox->intersects(*targetBox)) return {source, target};
  const QPainterPath curve = connectorPath(source, target);
  const double start = sourceBox->contains(source) ? crossing(curve, *sourceBox, 0, 0.5) : 0;
  const double end = targetBox->contains(target) ? crossing(curve, *targetBox, 1, 0.5) : 1;
  return {curve.pointAtPercent(start), curve.pointAtPercent(end)};
}

namespace {

std::vector<DrawnRelation> drawnRelations(const EdgePainterInput& input) {
  std::vector<DrawnRelation> drawn;
  if (!input.anchors) return drawn;
  for (const MapRelation& relation : input.relations) {
    const QPointF* source = input.anchors->find(relation.sourceId);
    const QPointF* target = input.anchors->find(relation.targetId);
    if (!source || !target) continue;
    const auto [from, to] = relationEnds(*source, *target, boxIn(input, relation.sourceId), boxIn(input, relation.targetId));
    drawn.push_back({relation, from, to});
  }
  return drawn;
}

} // namespace

std::optional<ArrowMark> arrowMark(ArrowType type, QPointF tip, QPointF from) {
  const double a = std::atan2(tip.y() - from.y(), tip.x() - from.x());
  QPainterPath path;
  switch (type) {
    case ArrowType::none: return std::nullopt;
    case ArrowType::defaultArrow:
      path.moveTo(tip - arrowWing * QPointF(std::cos(a - arrowSpread), std::sin(a - arrowSpread)));
      path.lineTo(tip);
      path.lineTo(tip - arrowWing * QPointF(std::cos(a + arrowSpread), std::sin(a + arrowSpread)));
      return ArrowMark{path, false};
    case ArrowType::circle: path.addEllipse(tip, 4, 4); return ArrowMark{path, true};
    case ArrowType::square: path.addRect(QRectF(tip.x() - 4, tip.y() - 4, 8, 8)); return ArrowMark{path, true};
  }
  return std::nullopt;
}

QList<ArrowMark> relationArrowMarks(const RelationStyle& style, QPointF source, QPointF target) {
  QList<ArrowMark> marks;
  if (auto end = arrowMark(style.endArrow, target, source)) marks.append(*end);
  if (auto start = arrowMark(style.startArrow, source, target)) marks.append(*start);
  return marks;
}

EdgePainter::EdgePainter(EdgePainterInput input, const EdgePainter& same)
    : input_(std::move(input)),
      connectors_(same.connectors_),
      layerKey_(relationsDrawnAlike(input_, same.input_) ? same.layerKey_ : newLayerKey()) {}

namespace {

// Connectors one part of a layer's resolve takes: a few thousand, each two lookups by id.
constexpr qsizetype resolvedPerPart = 2048;

// The curve stays inside the box of its two ends: both control points share the ends' heights and
// lie between their x values.
QRectF connectorBounds(QPointF from, QPointF to) {
  return QRectF(from, to).normalized().adjusted(-connectorWidth, -connectorWidth, connectorWidth, connectorWidth);
}

} // namespace

std::optional<EdgePainter::Connector> EdgePainter::resolve(const MapNode& node) const {
  if (!node.parentId || !input_.anchors) return std::nullopt;
  const AnchorMap& anchors = *input_.anchors;
  const QPointF* parent = anchors.find(*node.parentId);
  if (!parent) return std::nullopt;
  const QPointF* self = anchors.find(node.id);
  if (!self) return std::nullopt;
  return Connector{*parent, *self, input_.connectorColors.value(node.id, input_.defaultConnectorColor)};
}

std::optional<EdgePainter::Connector> EdgePainter::resolve(int slot, const ConnectorEndsOf& endsOf) const {
  const std::optional<std::pair<QPointF, QPointF>> ends = endsOf(slot);
  if (!ends) return std::nullopt;
  const QString& id = input_.nodes->at(slot).id;
  return Connector{ends->first, ends->second, input_.connectorColors.value(id, input_.defaultConnectorColor)};
}

EdgePainter::EdgePainter(EdgePainterInput input, const PartsRunner& run) : input_(std::move(input)), layerKey_(newLayerKey()) {
  auto connectors = std::make_shared<Connectors>();
  connectors_ = connectors;
  if (!input_.nodes || !input_.anchors) return;
  const QList<MapNode>& nodes = *input_.nodes;
  const qsizetype count = nodes.size();
  connectors->list.resize(size_t(count));
  const int parts = run ? partsFor(count, resolvedPerPart) : 1;
  const auto resolvePart = [&](int part) {
    for (qsizetype i = count * part / parts; i < count * (part + 1) / parts; ++i)
      connectors->list[size_t(i)] = resolve(nodes[i]);
  };
  if (parts > 1)
    run(parts, resolvePart);
  else
    resolvePart(0);
  for (size_t i = 0; i < connectors->list.size(); ++i)
    if (const std::optional<Connector>& connector = connectors->list[i])
      connectors->index.insert(int(i), connectorBounds(connector->from, connector->to));
}

EdgePainter::EdgePainter(EdgePainterInput input, std::shared_ptr<const Connectors> connectors)
    : input_(std::move(input)), connectors_(std::move(connectors)), layerKey_(newLayerKey()) {}

std::optional<std::vector<int>> EdgePainter::sameSlots(const EdgePainterInput& input, const EdgePainter& earlier) {
  const QList<MapNode>* before = earlier.input_.nodes.get();
  if (!input.nodes || !before || before->size() != input.nodes->size()) return std::nullopt;
  std::vector<int> identity(size_t(before->size()));
  for (qsizetype i = 0; i < before->size(); ++i) {
    if (before->at(i).id != input.nodes->at(i).id) return std::nullopt;
    identity[size_t(i)] = int(i);
  }
  return identity;
}

EdgePainter EdgePainter::refiled(EdgePainterInput input, const EdgePainter& earlier) {
  const std::optional<std::vector<int>> identity = sameSlots(input, earlier);
  if (!identity) return EdgePainter(std::move(input));
  return refiled(std::move(input), earlier, *identity);
}

EdgePainter EdgePainter::refiled(EdgePainterInput input, const EdgePainter& earlier,
                                 const std::vector<int>& earlierSlots, const std::vector<int>* touched,
                                 const ConnectorEndsOf& endsOf, const PartsRunner& run) {
  return refiledMoving(std::move(input), earlier, {}, earlierSlots, touched, endsOf, run);
}

EdgePainter EdgePainter::refiledMoving(EdgePainterInput input, const EdgePainter& earlier, QPointF shift,
                                       const std::vector<int>& earlierSlots, const std::vector<int>* touched,
                                       const ConnectorEndsOf& endsOf, const PartsRunner& run) {
  const QList<MapNode>* before = earlier.input_.nodes.get();
  const qsizetype earlierCount = qsizetype(earlier.connectors_->list.size());
  if (!input.nodes || !input.anchors || !before || earlierCount != before->size() ||
      qsizetype(earlierSlots.size()) != input.nodes->size())
    return EdgePainter(std::move(input));
  // Where each earlier slot went; the slots no node took were removed.
  std::vector<int> slotOf(size_t(earlierCount), -1);
  for (size_t i = 0; i < earlierSlots.size(); ++i) {
    const int was = earlierSlots[i];
    if (was < 0) continue;
    if (was >= earlierCount || slotOf[size_t(was)] >= 0) return EdgePainter(std::move(input));
    slotOf[size_t(was)] = int(i);
  }
  bool renumbered = earlierSlots.size() != size_t(earlierCount);
  for (size_t i = 0; i < slotOf.size() && !renumbered; ++i) renumbered = slotOf[i] != int(i);
  auto connectors = std::make_shared<Connectors>();
  connectors->index = earlier.connectors_->index;
  if (renumbered) {
    connectors->index.renumber(slotOf, int(earlierSlots.size()));
    connectors->list.resize(earlierSlots.size());
    for (size_t i = 0; i < earlierSlots.size(); ++i)
      if (earlierSlots[i] >= 0) connectors->list[i] = earlier.connectors_->list[size_t(earlierSlots[i])];
  } else {
    connectors->list = earlier.connectors_->list;
  }
  if (!shift.isNull()) {
    // Moved in the copy the refile makes anyway: a sheet shifted into its margin moves every
    // connector, and copying them once more to move them would cost as much again.
    connectors->index.translate(shift);
    for (std::optional<Connector>& connector : connectors->list) {
      if (!connector) continue;
      connector->from += shift;
      connector->to += shift;
    }
  }
  EdgePainter layer(std::move(input), connectors);
  layer.refiledFrom_ = earlier.connectors_;
  for (int was = 0; was < int(earlierCount); ++was)
    if (slotOf[size_t(was)] < 0 && earlier.connectors_->list[size_t(was)]) layer.refiledSlots_.emplace_back(-1, was);
  // Exactly equal ends, not nearly: a kept connector must draw the pixels a resolved one would.
  const auto same = [](const std::optional<Connector>& a, const std::optional<Connector>& b) {
    if (!a || !b) return !a && !b;
    return a->from.x() == b->from.x() && a->from.y() == b->from.y() && a->to.x() == b->to.x() &&
           a->to.y() == b->to.y() && a->color == b->color;
  };
  // Filed together once every connector is resolved (none is looked up in the index meanwhile).
  std::vector<std::pair<int, QRectF>> moves;
  const auto refile = [&](qsizetype i) {
    std::optional<Connector>& kept = connectors->list[size_t(i)];
    std::optional<Connector> now = endsOf ? layer.resolve(int(i), endsOf) : layer.resolve(layer.input_.nodes->at(i));
    if (same(now, kept)) return;
    if (kept && now) {
      moves.emplace_back(int(i), connectorBounds(now->from, now->to));
    } else {
      if (kept) connectors->index.remove(int(i));
      if (now) connectors->index.insert(int(i), connectorBounds(now->from, now->to));
    }
    kept = std::move(now);
    layer.refiledSlots_.emplace_back(int(i), earlierSlots[size_t(i)]);
  };
  const EdgePainterInput& drawn = layer.input_;
  if (touched && drawn.defaultConnectorColor == earlier.input_.defaultConnectorColor &&
      drawn.connectorColors == earlier.input_.connectorColors) {
    for (const int i : *touched) refile(i);
  } else {
    for (qsizetype i = 0; i < drawn.nodes->size(); ++i) refile(i);
  }
  connectors->index.moveAll(moves, run);
  return layer;
}

EdgePainter EdgePainter::withoutNodes() const {
  EdgePainterInput input = input_;
  input.nodes.reset();
  EdgePainter layer(std::move(input), connectors_);
  layer.layerKey_ = layerKey_;
  return layer;
}

EdgePainter EdgePainter::shifted(EdgePainterInput input, const EdgePainter& earlier, QPointF shift,
                                 const std::vector<int>* earlierSlots, const std::vector<int>* touched,
                                 const ConnectorEndsOf& endsOf, const PartsRunner& run) {
  std::optional<std::vector<int>> identity;
  if (!earlierSlots) {
    identity = sameSlots(input, earlier);
    if (!identity) return EdgePainter(std::move(input));
  }
  EdgePainter layer = refiledMoving(std::move(input), earlier, shift, earlierSlots ? *earlierSlots : *identity,
                                    earlierSlots ? touched : nullptr, endsOf, run);
  layer.refiledFrom_.reset();
  layer.refiledSlots_.clear();
  return layer;
}

size_t qHash(const EdgePainter::Connector& connector, size_t seed) {
  return qHashMulti(seed, connector.from.x(), connector.from.y(), connector.to.x(), connector.to.y(),
                    connector.color.rgba());
}

void EdgePainter::paint(QPainter& painter, const QRectF& visible) const {
  paint(painter, visible, visible.isEmpty() ? std::vector<QRectF>() : std::vector<QRectF>{visible});
}

std::optional<std::vector<QRectF>> EdgePainter::areasInView(const QRectF& visible, const std::vector<QRectF>& areas) {
  // The paint of `visible` leaves out what only comes near it: an area that runs past it (a band's
  // margin at the frame's edge) would otherwise bring in a curve just outside, whose antialiased
  // edge, at pens thinner than a pixel, reaches further than the pen's width that paint allows for.
  std::vector<QRectF> inView;
  inView.reserve(areas.size());
  for (const QRectF& area : areas) {
    const QRectF part = visible.isEmpty() ? area : area.intersected(visible);
    if (!part.isEmpty()) inView.push_back(part);
  }
  if (inView.empty() && !areas.empty()) return std::nullopt;
  return inView;
}

void EdgePainter::paint(QPainter& painter, const QRectF& visible, const std::vector<QRectF>& areas) const {
  const std::optional<std::vector<QRectF>> inView = areasInView(visible, areas);
  if (!inView) return;
  painter.save();
  strokeConnectors(painter, visible, crossing(*inView));
  paintRelationsIn(painter, *inView);
  painter.restore();
}

void EdgePainter::paintRelations(QPainter& painter, const QRectF& visible, const std::vector<QRectF>& areas) const {
  if (const std::optional<std::vector<QRectF>> inView = areasInView(visible, areas)) paintRelationsIn(painter, *inView);
}

std::vector<int> EdgePainter::connectorsDrawn(const QRectF& visible, const std::vector<QRectF>& areas) const {
  const std::optional<std::vector<QRectF>> inView = areasInView(visible, areas);
  return inView ? crossing(*inView) : std::vector<int>();
}

std::vector<int> EdgePainter::crossing(const std::vector<QRectF>& areas) const {
  std::vector<int> drawn;
  if (areas.empty()) {
    for (size_t i = 0; i < connectors_->list.size(); ++i)
      if (connectors_->list[i]) drawn.push_back(int(i));
    return drawn;
  }
  // The index finds the connectors whose box crosses an area; of those, only the curves that come
  // within a pen's width of it can touch its pixels. On a sheet whose nodes all hang from the root
  // the boxes of thousands of connectors cover any area beside the root that few curves reach.
  std::vector<bool> reaching(areas.size() > 1 ? connectors_->list.size() : 0);
  for (const QRectF& area : areas) {
    const QRectF reach = area.adjusted(-connectorWidth, -connectorWidth, connectorWidth, connectorWidth);
    for (const int i : connectors_->index.query(area)) {
      if (!reaching.empty() && reaching[size_t(i)]) continue;
      const Connector& connector = *connectors_->list[size_t(i)];
      if (!connectorReaches(connector.from, connector.to, reach)) continue;
      if (!reaching.empty()) reaching[size_t(i)] = true;
      drawn.push_back(i);
    }
  }
  if (areas.size() > 1) std::sort(drawn.begin(), drawn.end());
  return drawn;
}

namespace {

QPen connectorPen(const QColor& color) { return QPen(color, connectorWidth, Qt::SolidLine, Qt::RoundCap); }

} // namespace

bool EdgePainter::strokedThroughOutlines(const QTransform& shown) {
  // The raster engine draws a pen no wider than a device pixel with its thin-line stroker and any
  // wider one by filling the outline of its stroke. Near that width the scale is not trusted to
  // fall on the side the engine computes, so the curve is left to the engine.
  return shown.type() <= QTransform::TxScale && shown.m11() == shown.m22() &&
         connectorWidth * shown.m11() > 1.01;
}

double EdgePainter::connectorPenWidth() { return connectorWidth; }

QPainterPath EdgePainter::connectorOutline(int slot, const QRectF& visible) const {
  const Connector& connector = *connectors_->list[size_t(slot)];
  // The engine's own stroker with the same pen and curve threshold, so the outline is the one the
  // engine fills when it is handed the curve.
  return QPainterPathStroker(connectorPen(connector.color))
      .createStroke(connectorPathWithin(connector.from, connector.to, visible));
}

std::pair<QPointF, QPointF> EdgePainter::connectorEnds(int slot) const {
  const Connector& connector = *connectors_->list[size_t(slot)];
  return {connector.from, connector.to};
}

void EdgePainter::strokeConnectors(QPainter& painter, const QRectF& visible, std::span<const int> drawn,
                                   const ConnectorOutlineOf& outlineOf, const QRectF& reachedRows) const {
  QPen pen = connectorPen(input_.defaultConnectorColor);
  // One brush while the colour stays: a brush made for each fill allocates its data every time.
  QBrush fill(input_.defaultConnectorColor);
  painter.setBrush(Qt::NoBrush);
  for (const int i : drawn) {
    const Connector& connector = *connectors_->list[size_t(i)];
    if (const OutlineRows* shared = outlineOf ? outlineOf(i) : nullptr; shared && !shared->isEmpty()) {
      // A path of its own: a painted path keeps the engine's converted form in it, which several
      // bands filling one shared path would write at once.
      QPainterPath outline =
          reachedRows.isNull() ? shared->whole() : shared->near(reachedRows.top(), reachedRows.bottom());
      outline.setFillRule(Qt::WindingFill);
      if (fill.color() != connector.color) fill.setColor(connector.color);
      painter.fillPath(outline, fill);
      continue;
    }
    pen.setColor(connector.color);
    painter.setPen(pen);
    painter.drawPath(connectorPathWithin(connector.from, connector.to, visible));
  }
}

std::vector<QRectF> EdgePainter::differencesFrom(const EdgePainter& other, const QRectF& area,
                                                 double pieceLimit) const {
  std::vector<QRectF> boxes;
  const QRectF reach = area.adjusted(-connectorWidth, -connectorWidth, connectorWidth, connectorWidth);
  const auto addPieces = [&](const Connector& connector) {
    for (const QRectF& piece : connectorPiecesWithin(connector.from, connector.to, reach, pieceLimit))
      boxes.push_back(piece.adjusted(-connectorWidth, -connectorWidth, connectorWidth, connectorWidth));
  };
  if (connectors_ != other.connectors_ && refiledFrom_.lock() == other.connectors_) {
    // Refiled from the other layer: every slot but the refiled ones draws the same connector.
    for (const auto& [mine, theirs] : refiledSlots_) {
      if (mine >= 0)
        if (const std::optional<Connector>& connector = connectors_->list[size_t(mine)]) addPieces(*connector);
      if (theirs >= 0)
        if (const std::optional<Connector>& connector = other.connectors_->list[size_t(theirs)]) addPieces(*connector);
    }
  } else if (connectors_ != other.connectors_) {
    // Each connector drawn counts up in this layer and down in the other; what does not cancel
    // is drawn by one of them only.
    QHash<Connector, int> balance;
    balance.reserve(qsizetype(connectors_->list.size()));
    for (const std::optional<Connector>& connector : connectors_->list)
      if (connector) ++balance[*connector];
    for (const std::optional<Connector>& connector : other.connectors_->list)
      if (connector) --balance[*connector];
    for (auto entry = balance.cbegin(); entry != balance.cend(); ++entry)
      if (entry.value() != 0) addPieces(entry.key());
  }
  if (!relationsDrawnAlike(input_, other.input_)) {
    // Relations are few: each is looked for among the other layer's, drawn between the same ends.
    const std::vector<DrawnRelation> mine = drawnRelations(input_);
    const std::vector<DrawnRelation> theirs = drawnRelations(other.input_);
    // Beyond a few hundred relations a side, looking each up would cost more than drawing them all.
    const bool compared = input_.defaultRelationColor == other.input_.defaultRelationColor &&
                          mine.size() * theirs.size() <= 65'536;
    for (const auto* side : {&mine, &theirs}) {
      const auto& others = side == &mine ? theirs : mine;
      for (const DrawnRelation& drawn : *side) {
        if (compared && std::find(others.begin(), others.end(), drawn) != others.end()) continue;
        const double margin = drawn.relation.style.width.value_or(connectorWidth) + arrowWing;
        for (const QRectF& piece : connectorPiecesWithin(drawn.from, drawn.to, area.adjusted(-margin, -margin, margin, margin), pieceLimit))
          boxes.push_back(piece.adjusted(-margin, -margin, margin, margin));
      }
    }
  }
  return boxes;
}

void EdgePainter::paintRelationsIn(QPainter& painter, const std::vector<QRectF>& areas) const {
  if (!input_.anchors) return;
  const AnchorMap& anchors = *input_.anchors;
  for (const MapRelation& relation : input_.relations) {
    const QPointF* source = anchors.find(relation.sourceId);
    const QPointF* target = anchors.find(relation.targetId);
    if (!source || !target) continue;
    const double width = relation.style.width.value_or(connectorWidth);
    if (!crossesAny(areas, reachOf(*source, *target, width + arrowWing))) continue;
    const QPen pen(parseHexColor(relation.style.color).value_or(input_.defaultRelationColor), width, Qt::SolidLine,
                   Qt::RoundCap);
    const auto [from, to] =
        relationEnds(*source, *target, boxIn(input_, relation.sourceId), boxIn(input_, relation.targetId));
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(dashPath(connectorPath(from, to), relation.style.dash));
    for (const ArrowMark& mark : relationArrowMarks(relation.style, from, to)) drawMark(painter, mark, pen);
  }
}

bool EdgePainter::shouldRepaint(const EdgePainter& old) const {
  const EdgePainterInput& a = input_;
  const EdgePainterInput& b = old.input_;
  return a.anchors != b.anchors || a.nodes != b.nodes || a.changeToken != b.changeToken ||
         a.defaultConnectorColor != b.defaultConnectorColor || a.defaultRelationColor != b.defaultRelationColor ||
         a.connectorColors != b.connectorColors || a.nodeBoxes != b.nodeBoxes;
}

} // namespace corvane
