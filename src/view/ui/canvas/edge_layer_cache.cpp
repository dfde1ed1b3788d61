#include "view/ui/canvas/edge_layer_cache.h"

#include "view/paint/edge_painter.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>

#include <cmath>
#include <optional>

namespace corvane {

namespace {

// The format of the image a copy lands on, when the copy is exact there: a raster target of
// 32-bit pixels reached through a whole-pixel shift only, at full opacity.
std::optional<QImage::Format> copyableFormat(QPainter& painter) {
  if (painter.opacity() != 1) return std::nullopt;
  const QTransform device = painter.deviceTransform();
  if (device.type() > QTransform::TxTranslate || device.dx() != std::round(device.dx()) ||
      device.dy() != std::round(device.dy()))
    return std::nullopt;
  QPaintEngine* engine = painter.paintEngine();
  if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice()) return std::nullopt;
  QPaintDevice* target = engine->paintDevice();
  if (target->devicePixelRatio() != 1) return std::nullopt;
  if (target->devType() == QInternal::Image) {
    const QImage::Format format = static_cast<QImage*>(target)->format();
    if (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied) return format;
    return std::nullopt;
  }
  if (target->devType() == QInternal::Pixmap && target->depth() == 32) {
    return static_cast<QPixmap*>(target)->hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                            : QImage::Format_RGB32;
  }
  return std::nullopt;
}

// The page over `exposed`, then the connectors that cross it.
void paintDirect(QPainter& painter, const QRect& exposed, const QColor& page, const QTransform& shown,
                 const EdgePainter& edges) {
  painter.save();
  painter.fillRect(exposed, page);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setTransform(shown, true);
  edges.paint(painter, shown.inverted().mapRect(QRectF(exposed)));
  painter.restore();
}

} // namespace

void EdgeLayerCache::paint(QPainter& painter, const QRect& exposed, const QRect& whole, const QColor& page,
                           const QTransform& shown, const std::shared_ptr<const EdgePainter>& edges) {
  // A see-through page would show what the target held before, which the image does not know.
  const auto format = exposed == whole && page.alpha() == 255 ? copyableFormat(painter) : std::nullopt;
  if (!format) {
    paintDirect(painter, exposed, page, shown, *edges);
    return;
  }
  const bool kept = !image_.isNull() && image_.format() == *format && image_.size() == whole.size() &&
                    layerKey_ == edges->layerKey() && page_ == page && shown_ == shown;
  if (kept) {
    ++copiedFrames_;
  } else {
    image_ = QImage(whole.size(), *format);
    QPainter layer(&image_);
    layer.translate(-whole.topLeft());
    paintDirect(layer, whole, page, shown, *edges);
    layerKey_ = edges->layerKey();
    page_ = page;
    shown_ = shown;
  }
  painter.save();
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(whole.topLeft(), image_);
  painter.restore();
}

} // namespace corvane
