/*
 * Turns mouse, wheel, gesture, tooltip and key events into hit tests, view transform changes, node
 * drags and signals. A left press only records where it began; the moves after it decide whether
 * it becomes a node drag or a pan, and a release that never passed the drag threshold is treated
 * as a tap. Hit testing works in scene coordinates, while pans and zooms work in screen pixels
 * through the animator's transform. A drag runs through start, update and finish in that order,
 * and while one is active the wheel and zoom gestures leave the transform alone.
 */
#include "view/ui/canvas/map_canvas.h"

#include "view/canvas/node_link_opening.h"

#include <QApplication>
#include <QGestureEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPinchGesture>
#include <QToolTip>
#include <QWheelEvent>

#include <cmath>
#include <utility>
#include <ranges>

namespace corvane {

namespace {

// Scroll deltas in pixels, positive y scrolling down. Trackpads report pixels; a wheel reports
// eighths of a degree, 120 a notch, taken as 60 px (three lines of 20 px).
QPointF scrollDelta(const QWheelEvent& event) {
  // Qt reports positive y for scrolling up, so both sources are negated. One notch up gives an
  // angle of 120 and comes out as -60.
  const QPoint pixels = event.pixelDelta();
  const QPoint angle = event.angleDelta();
  return pixels.isNull() ? QPointF(-angle.x(), -angle.y()) / 2.0 : QPointF(-pixels.x(), -pixels.y());
}

QString joined(const QList<AnalysisMark>& marks, const QString& separator, bool titles) {
  QStringList parts;
  for (const AnalysisMark& mark : marks) parts.append(titles ? mark.title : mark.detail);
  return parts.join(separator);
}

} // namespace

// Returns the view index under the point, or -1. The index query only narrows the candidates, and
// the exact tests below decide. Candidates are tried from the last to the first, so where nodes
// overlap the later one in the query result wins.
int MapCanvas::viewIndexAt(QPointF scenePoint) const {
  // A node's paint bounds include its glow and marks badge, so check the box (or the badge).
  for (int i : index_.query(QRectF(scenePoint - QPointF(0.5, 0.5), QSizeF(1, 1))) | std::views::reverse) {
    if (boxAt(i).contains(scenePoint)) return i;
    if (viewAt(i).marksBadgeAt(scenePoint)) return i;
  }
  return -1;
}

// The pointer refers into chips_, so it must not be kept across a rebuild of the chips.
const ExpandChip* MapCanvas::chipAt(QPointF scenePoint) const {
  for (const ExpandChip& chip : chips_)
    if (chip.rect.contains(scenePoint)) return &chip;
  return nullptr;
}

void MapCanvas::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  if (event->button() != Qt::LeftButton) return;
  animator_.stop();
  const QPointF scene = scenePointOf(event->position());
  const int hit = viewIndexAt(scene);
  // The node is remembered by id, not index, because the map may reload before the release. An
  // empty id means the press landed on empty canvas, which makes a later move a pan.
  press_ = Press{event->position(), event->position(), hit >= 0 ? idAt(hit) : QString(), false};
  if (!hovered_.isEmpty()) emit hoveredNodeChanged(QString());
}

void MapCanvas::setHovered(const QString& nodeId) {
  if (nodeId == hovered_) return;
  hovered_ = nodeId;
  emit hoveredNodeChanged(nodeId);
}

void MapCanvas::leaveEvent(QEvent* event) {
  setHovered(QString());
  QWidget::leaveEvent(event);
}

void MapCanvas::mouseMoveEvent(QMouseEvent* event) {
  // Hover follows the pointer only while no button is held, so it stays put during a drag or pan.
  if (event->buttons() == Qt::NoButton) {
    const int hit = viewIndexAt(scenePointOf(event->position()));
    setHovered(hit >= 0 ? idAt(hit) : QString());
  }
  if (!press_ || !(event->buttons() & Qt::LeftButton)) return;
  // Shorter moves are ignored so that a shaky click still counts as a tap. Once moved is set the
  // threshold no longer applies, even if the pointer returns to where it started.
  if (!press_->moved && (event->position() - press_->screen).manhattanLength() < QApplication::startDragDistance())
    return;
  if (!press_->moved) {
    press_->moved = true;
    if (!press_->nodeId.isEmpty()) startDrag(press_->nodeId);
    // The first step counts from the press, not from the threshold.
    press_->last = press_->screen;
  }
  const QPointF step = event->position() - press_->last;
  press_->last = event->position();
  if (drag_.active())
    updateDrag(step);
  else
    animator_.jumpTo(pannedBy(animator_.transform(), step));
}

void MapCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !press_) return;
  const Press press = *press_;
  // Cleared before anything is emitted or finished, so code reached from here finds no press in
  // progress. The copy keeps the values the tap needs.
  press_.reset();
  if (drag_.active()) {
    finishDrag();
    return;
  }
  if (!press.moved) handleTap(press.nodeId, scenePointOf(event->position()));
}

// Qt delivers this in place of the second press, so press_ stays empty and the second release
// returns early without another tap.
void MapCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const int hit = viewIndexAt(scenePointOf(event->position()));
  if (hit >= 0) emit renameRequested(idAt(hit));
}

void MapCanvas::contextMenuEvent(QContextMenuEvent* event) {
  const int hit = viewIndexAt(scenePointOf(QPointF(event->pos())));
  if (hit >= 0) emit contextMenuRequested(idAt(hit), event->globalPos());
}

// Checks run from the most specific target to the least: expand chip, marks badge, other badges,
// then the node itself. The chip comes before the empty id check because it can be hit where no
// node was pressed. The node comes from the press but the point from the release, which may lie
// slightly apart.
void MapCanvas::handleTap(const QString& nodeId, QPointF scenePoint) {
  if (const ExpandChip* chip = chipAt(scenePoint)) {
    emit expandRequested(chip->nodeId);
    return;
  }
  if (nodeId.isEmpty()) return;
  const NodeView* view = nodeView(nodeId);
  if (!view) return; // the map reloaded between press and release
  if (view->marksBadgeAt(scenePoint)) {
    emit marksRequested(nodeId);
    return;
  }
  if (const auto badge = view->badgeAt(scenePoint)) {
    switch (*badge) {
      case NodeBadge::note: emit noteRequested(nodeId); return;
      case NodeBadge::ai: emit aiContributionsRequested(nodeId); return;
      case NodeBadge::link:
        if (services_.urlLauncher && view->node().link) {
          if (const auto message = openNodeLink(*view->node().link, *services_.urlLauncher))
            emit messageRequested(*message);
        }
        return;
    }
  }
  // Tapping the selected node again clears the selection.
  setSelectedNodeId(selected_ == nodeId ? std::nullopt : std::optional(nodeId));
}

void MapCanvas::startDrag(const QString& nodeId) {
  setSelectedNodeId(std::nullopt);
  drag_.start(nodeId, sheetNodes_, layout_.positions, rootId_);
  if (nodeId == rootId_) return;
  refreshHighlights(drag_.draggedIds());
  // Edges are split in two sets: this one is left as it is for the whole drag, while movingEdges_
  // is rebuilt on every step.
  edges_ = makeEdges(&drag_.draggedIds(), false);
  movingEdges_ = makeEdges(&drag_.draggedIds(), true);
}

void MapCanvas::updateDrag(QPointF screenDelta) {
  // Copied before the update, which may change the target. When it does change, both the old and
  // the new target need their highlights redone.
  const std::optional<QString> oldTarget = drag_.dropTargetId();
  // Pointer movement is in screen pixels; nodes move in scene units whatever the zoom.
  drag_.update(screenDelta / scale());
  if (drag_.grabbedId() == rootId_) {
    update();
    return;
  }
  for (const QString& id : drag_.draggedIds())
    if (NodeView* view = builtView(id)) view->setCentre(drag_.shownCentre(id, layout_.positions.value(id)));
  movingEdges_ = makeEdges(&drag_.draggedIds(), true);
  rebuildRelationLabels();
  if (oldTarget != drag_.dropTargetId()) {
    QSet<QString> touched;
    if (oldTarget) touched.insert(*oldTarget);
    if (drag_.dropTargetId()) touched.insert(*drag_.dropTargetId());
    for (const QString& id : touched) {
      if (!nodeView(id)) continue; // builds it: the highlight below is the drag's own
      NodeHighlights h = highlightsOf(id);
      h.findMatch = h.findMatch || drag_.dropTargetId() == id; // the drop target shows as a match
      builtView(id)->setHighlights(h, theme_);
    }
  }
  update();
}

void MapCanvas::finishDrag() {
  // Dragged ids and target are read before end() closes the drag, as both are still needed to
  // restore the highlights.
  const QSet<QString> dragged = drag_.draggedIds();
  const std::optional<QString> target = drag_.dropTargetId();
  const DropOutcome outcome = drag_.end();
  const bool deferred = std::exchange(relayoutDeferred_, false);
  if (outcome.kind == DropOutcome::Kind::pan) {
    // The offset is in scene units and the pan in screen pixels, hence the scale. At zoom 2, a 30
    // px movement was recorded as 15 units and becomes 30 px again here.
    animator_.jumpTo(pannedBy(animator_.transform(), outcome.panOffset * scale()));
    if (deferred) rebuild(false);
    return;
  }
  QSet<QString> touched = dragged;
  if (target) touched.insert(*target);
  for (const QString& id : touched)
    if (NodeView* view = builtView(id)) view->setHighlights(highlightsOf(id), theme_);
  rebuildIndexAndEdges();
  rebuildChips();
  update();
  const bool writes = services_.dropHandler && outcome.kind != DropOutcome::Kind::nothing;
  // Without a write nothing will reload the map, so sizes that changed meanwhile apply now.
  if (deferred && !writes) rebuild(false);
  // The handler is called last, once highlights, index, edges and chips have left the drag state,
  // because a write can reload the map.
  if (!services_.dropHandler) return;
  if (outcome.kind == DropOutcome::Kind::reparent)
    services_.dropHandler->reparentNodes(outcome.targetId, outcome.nodeIds, outcome.moves);
  else if (outcome.kind == DropOutcome::Kind::move)
    services_.dropHandler->moveNodes(outcome.moves, outcome.grabbedId);
}

void MapCanvas::wheelEvent(QWheelEvent* event) {
  if (drag_.active()) return;
  animator_.stop();
  const QPointF delta = scrollDelta(*event);
  if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) {
    // The exponential makes opposite scrolls cancel out: one notch up gives exp(0.3), about 1.35,
    // and one notch down gives about 0.74, whose product is 1.
    animator_.jumpTo(zoomTransformAbout(animator_.transform(), event->position(), std::exp(-delta.y() / 200)));
  } else {
    animator_.jumpTo(pannedBy(animator_.transform(), -delta));
  }
  event->accept();
}

// The factor is the total since the gesture began, so it is applied to the transform kept from the
// first call. Applying totals of 1.1 and then 1.2 to the current transform would give 1.32 instead
// of 1.2. Movement of the focus since the start is added as a pan, so two fingers can zoom and
// drag together.
void MapCanvas::pinch(QPointF focus, double factor) {
  animator_.stop();
  if (!keptTransform_) {
    keptTransform_ = animator_.transform();
    pinchFocus_ = focus;
  }
  const QTransform zoomed = zoomTransformAbout(*keptTransform_, pinchFocus_, factor);
  animator_.jumpTo(pannedBy(zoomed, focus - pinchFocus_));
}

bool MapCanvas::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Gesture: {
      auto* gesture = static_cast<QGestureEvent*>(event);
      if (auto* pinchGesture = static_cast<QPinchGesture*>(gesture->gesture(Qt::PinchGesture))) {
        if (drag_.active()) return true;
        pinch(mapFromGlobal(pinchGesture->centerPoint().toPoint()), pinchGesture->totalScaleFactor());
        if (pinchGesture->state() == Qt::GestureFinished || pinchGesture->state() == Qt::GestureCanceled)
          keptTransform_.reset();
        return true;
      }
      break;
    }
    case QEvent::NativeGesture: {
      auto* native = static_cast<QNativeGestureEvent*>(event);
      if (native->gestureType() == Qt::ZoomNativeGesture && !drag_.active()) {
        // Unlike the pinch total, this value is an increment since the last event, so it applies
        // to the current transform: 0.05 enlarges by 5 percent.
        animator_.jumpTo(zoomTransformAbout(animator_.transform(), native->position(), 1 + native->value()));
        return true;
      }
      break;
    }
    case QEvent::ToolTip: {
      auto* help = static_cast<QHelpEvent*>(event);
      const QPointF scene = scenePointOf(QPointF(help->pos()));
      QString tip;
      if (const ExpandChip* chip = chipAt(scene))
        tip = chip->tooltip();
      else if (const int hit = viewIndexAt(scene); hit >= 0) {
        const NodeView& view = viewAt(hit);
        if (view.marksBadgeAt(scene))
          tip = joined(view.marks(), QStringLiteral("\n"), true);
        else if (const auto badge = view.badgeAt(scene))
          tip = badgeTooltip(*badge);
      }
      // An empty tip also hides one still showing from an earlier position.
      if (tip.isEmpty())
        QToolTip::hideText();
      else
        QToolTip::showText(help->globalPos(), tip, this);
      return true;
    }
    default: break;
  }
  return QWidget::event(event);
}

void MapCanvas::keyPressEvent(QKeyEvent* event) {
  // Shift and keypad are masked out so that Ctrl with Shift and =, or with the keypad plus, still
  // matches. Other extra modifiers, such as Alt, make the comparison fail. Shift is read
  // separately below to tell redo from undo.
  const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
  const bool ctrl = mods == Qt::ControlModifier;
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  const int key = event->key();
  if (key == Qt::Key_Escape && selected_) {
    setSelectedNodeId(std::nullopt);
    return;
  }
  if (ctrl) {
    switch (key) {
      case Qt::Key_Equal:
      case Qt::Key_Plus: zoomIn(); return;
      case Qt::Key_Minus: zoomOut(); return;
      case Qt::Key_0: resetZoom(); return;
      case Qt::Key_1: fitToScreen(); return;
      case Qt::Key_Z:
        if (shift)
          emit redoRequested();
        else
          emit undoRequested();
        return;
      case Qt::Key_Y: emit redoRequested(); return;
      default: break;
    }
  }
  // Unhandled keys, including Escape with nothing selected, go to the base class so a parent
  // widget can act on them.
  QWidget::keyPressEvent(event);
}

} // namespace corvane
