#include "view/ui/canvas/edge_layer_cache.h"

#include "view/canvas/view_transform.h"
#include "view/paint/edge_painter.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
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

// The page over `exposed`, then the connectors that cross it; with `rows`, only what lands there
// (the painter is clipped to them).
void paintDirect(QPainter& painter, const QRect& exposed, const QColor& page, const QTransform& shown,
                 const EdgePainter& edges, const QRect& rows = {}) {
  painter.save();
  painter.fillRect(exposed, page);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setTransform(shown, true);
  const QTransform toScene = shown.inverted();
  // Two pixels beyond the rows hold every connector whose stroke or its antialiased edge reaches them.
  edges.paint(painter, toScene.mapRect(QRectF(exposed)),
              rows.isNull() ? QRectF() : toScene.mapRect(QRectF(rows.adjusted(-2, -2, 2, 2))));
  painter.restore();
}

// The threads that paint bands of a layer, apart from the shared pool, whose long jobs must not
// hold a frame up.
QThreadPool& bandPainters() {
  static QThreadPool pool;
  return pool;
}

// Paints the page and `edges` into `image` (which shows `whole`) in bands of rows side by side:
// each band by exactly the calls of a direct paint, clipped to its rows. A filled outline's pixel
// coverage comes from the outline alone, so each band holds the very pixels a paint of the whole
// gives it, and a layer crossed by thousands of connectors is filled on every core.
void paintInBands(QImage& image, const QRect& whole, const QColor& page, const QTransform& shown,
                  const EdgePainter& edges) {
  constexpr int minimumBandHeight = 64;
  // A stroke at most a pixel wide is drawn as a thin line, whose pixels depend on where a clip
  // cuts it: such a layer is painted in one piece.
  const bool wideStrokes = edges.thinnestStroke() * scaleOf(shown) > 1.01;
  const int bands =
      wideStrokes ? std::clamp(QThread::idealThreadCount(), 1, std::max(1, whole.height() / minimumBandHeight)) : 1;
  uchar* const bits = image.bits();
  const auto paintBand = [&](int band) {
    // Every band paints through its own image over the same pixels; the clips keep them apart.
    QImage target(bits, image.width(), image.height(), image.bytesPerLine(), image.format());
    QPainter layer(&target);
    layer.translate(-whole.topLeft());
    const int top = whole.top() + whole.height() * band / bands;
    const int bottom = whole.top() + whole.height() * (band + 1) / bands;
    const QRect rows(whole.left(), top, whole.width(), bottom - top);
    if (bands == 1) {
      // A clip, even of the whole image, changes how thin lines are drawn.
      paintDirect(layer, whole, page, shown, edges);
      return;
    }
    layer.setClipRect(rows);
    paintDirect(layer, whole, page, shown, edges, rows);
  };
  QThreadPool& pool = bandPainters();
  pool.setMaxThreadCount(std::max(1, bands - 1));
  QSemaphore done;
  for (int band = 1; band < bands; ++band)
    pool.start([&paintBand, &done, band] {
      paintBand(band);
      done.release();
    });
  paintBand(0);
  done.acquire(bands - 1);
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
    paintInBands(image_, whole, page, shown, *edges);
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
