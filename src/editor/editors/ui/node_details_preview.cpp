/*
 * Waits for the pointer to rest on a node and then lays a frame with its formatted details over
 * the canvas's window. A hover report first cancels the running wait, then either removes the
 * popup or, if the details need one, remembers the node's id and starts the timer. When the timer
 * fires, the node is looked up again, its rectangle is brought into window coordinates, and the
 * popup is scaled and placed from the canvas zoom. At most one popup is held at a time.
 */
#include "editor/editors/ui/node_details_preview.h"

#include "editor/editors/details_preview_placement.h"
#include "view/ui/canvas/map_canvas.h"
#include "view/ui/rich_note_view.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

bool isRootNode(const MapCanvas& canvas, const MapNode& node) { return node.id == canvas.rootId(); }

} // namespace

NodeDetailsPreview::NodeDetailsPreview(MapCanvas& canvas, UrlLauncher& links, QObject* parent)
    : QObject(parent ? parent : &canvas), canvas_(&canvas), links_(links) {
  timer_.setSingleShot(true);
  timer_.setInterval(delayMs);
  connect(&timer_, &QTimer::timeout, this, &NodeDetailsPreview::show);
  connect(&canvas, &MapCanvas::hoveredNodeChanged, this, &NodeDetailsPreview::hovered);
}

NodeDetailsPreview::~NodeDetailsPreview() { remove(); }

void NodeDetailsPreview::hovered(const QString& nodeId) {
  // Moving from one node to another during the wait drops the first, so the full delay counts anew
  // for the second.
  timer_.stop();
  if (nodeId.isEmpty()) {
    remove();
    return;
  }
  // A report of another node leaves a popup that is already up as it is; an empty id is what
  // removes it.
  if (popup_ || !canvas_) return;
  const NodeView* view = canvas_->nodeView(nodeId);
  if (!view) return;
  const MapNode& node = view->node();
  const DetailsPreviewMetrics metrics = detailsPreviewMetrics(node, isRootNode(*canvas_, node));
  if (!detailsNeedPreview(node.detailHtml.value_or(QString()), metrics, canvas_->font())) return;
  // The id is kept rather than the view, which may be gone by the time the wait ends.
  pending_ = nodeId;
  timer_.start();
}

void NodeDetailsPreview::show() {
  // The canvas may have been hidden or destroyed during the wait, so the conditions are checked
  // again here.
  if (!canvas_ || popup_ || !canvas_->isVisible()) return;
  const NodeView* view = canvas_->nodeView(pending_);
  if (!view) return;
  const QRectF onCanvas = canvas_->viewTransform().mapRect(view->rect());
  if (!onCanvas.intersects(QRectF(canvas_->rect()))) return;
  QWidget* overlay = canvas_->window();
  // The popup is a child of the window, so the node's rectangle is shifted by the canvas's
  // position in it.
  const QRectF node(QPointF(canvas_->mapTo(overlay, QPoint(0, 0))) + onCanvas.topLeft(), onCanvas.size());
  const double zoom = canvas_->scale();
  const double s = detailsPreviewScale(zoom);
  const DetailsPreviewPlacement place = placeDetailsPreview(node, zoom, QSizeF(overlay->size()));
  const DetailsPreviewMetrics metrics = detailsPreviewMetrics(view->node(), isRootNode(*canvas_, view->node()));

  auto* popup = new QFrame(overlay);
  popup->setObjectName(QStringLiteral("node_details_preview"));
  popup->setAttribute(Qt::WA_TransparentForMouseEvents, false);
  popup->setStyleSheet(QStringLiteral("#node_details_preview { background: palette(alternate-base); "
                                      "border: 1px solid palette(mid); border-radius: %1px; }")
                           .arg(int(std::lround(8 * s))));
  auto* shadow = new QGraphicsDropShadowEffect(popup);
  shadow->setColor(QColor(0, 0, 0, 51));
  shadow->setOffset(0, 4);
  shadow->setBlurRadius(12);
  popup->setGraphicsEffect(shadow);
  auto* column = new QVBoxLayout(popup);
  const int padX = int(std::lround(12 * s));
  const int padY = int(std::lround(10 * s));
  column->setContentsMargins(padX, padY, padX, padY);
  auto* text = new RichNoteView(links_);
  text->setObjectName(QStringLiteral("node_details_preview_text"));
  text->setFrameShape(QFrame::NoFrame);
  text->viewport()->setAutoFillBackground(false);
  QFont font = canvas_->font();
  font.setPixelSize(std::max(1, int(std::lround(metrics.nodeFontSize * s))));
  text->setBaseFont(font);
  text->setLineHeight(lineHeight);
  text->setNoteHtml(view->node().detailHtml.value_or(QString()));
  column->addWidget(text);

  const double width = place.width;
  // The width has to be set before the height is read, as it decides where lines wrap: a width of
  // 400 with `padX` 12 leaves 376.
  text->document()->setTextWidth(width - 2 * padX);
  const double wanted = text->document()->size().height() + 2 * padY + 4;
  const double height = std::min(wanted, std::max(0.0, place.maxHeight));
  // Above the node the anchor is the popup's bottom edge: an anchor of 300 and a height of 90 give
  // a top of 210.
  const double top = place.below ? place.anchorY : place.anchorY - height;
  popup->setGeometry(QRect(QPoint(int(place.left), int(top)), QSize(int(width), int(height))));
  popup->show();
  popup->raise();
  popup_ = popup;
}

void NodeDetailsPreview::remove() {
  // Deletion waits for the event loop, but the pointer is cleared now, so the next hover can start
  // a wait at once.
  if (popup_) popup_->deleteLater();
  popup_ = nullptr;
}

} // namespace corvane
