#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QTransform>

#include <memory>

class QPainter;

namespace corvane {

class EdgePainter;

// The page and the connector layer of the last whole frame, kept as an image: a frame at the same
// view over the same layer (or one its painter says draws alike) copies it instead of stroking every connector again, which on a sheet
// whose connectors all cross the view is nearly all of the frame. The image is painted by the
// calls a direct paint makes and copied pixel for pixel, never scaled or blended, so a copied
// frame equals a painted one. Partial repaints, a see-through page and targets it cannot copy
// onto exactly (a scaled device, a format other than 32-bit) are painted directly, as before.
class EdgeLayerCache {
 public:
  // Paints the page over `exposed` (widget coordinates) and `edges` seen through `shown`, from
  // the kept image when nothing it depends on changed. `painter` is at widget coordinates.
  void paint(QPainter& painter, const QRect& exposed, const QRect& whole, const QColor& page,
             const QTransform& shown, const std::shared_ptr<const EdgePainter>& edges);

  // Frames copied from the kept image, for tests.
  int copiedFrames() const { return copiedFrames_; }

 private:
  QImage image_;
  quint64 layerKey_ = 0; // of the layer the image shows; 0: none
  QColor page_;
  QTransform shown_;
  int copiedFrames_ = 0;
};

} // namespace corvane
