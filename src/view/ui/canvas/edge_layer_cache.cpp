#include "view/ui/canvas/edge_layer_cache.h"

#include "model/release_off_thread.h"
#include "view/paint/edge_painter.h"
#include "view/ui/canvas/banded_edges.h"
#include "view/ui/canvas/banded_paint.h"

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

// Whole pixels around a piece that antialiasing may touch.
constexpr int smear = 2;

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

bool EdgeLayerCache::patch(const QRect& whole, const QColor& page, const QTransform& shown, const EdgePainter& edges) {
  const QTransform toScene = shown.inverted();
  const QRectF visible = toScene.mapRect(QRectF(whole));
  const double scale = std::max(std::hypot(shown.m11(), shown.m12()), 1e-9);
  const std::vector<QRectF> differing = edges.differencesFrom(*layer_, visible, tileSize / scale);
  const int columns = (whole.width() + tileSize - 1) / tileSize;
  const int rows = (whole.height() + tileSize - 1) / tileSize;
  std::vector<bool> dirty(size_t(columns) * size_t(rows));
  int dirtyCount = 0;
  for (const QRectF& box : differing) {
    const QRect reach =
        shown.mapRect(box).toAlignedRect().adjusted(-smear, -smear, smear, smear).intersected(whole).translated(-whole.topLeft());
    if (reach.isEmpty()) continue;
    for (int y = reach.top() / tileSize; y <= reach.bottom() / tileSize; ++y)
      for (int x = reach.left() / tileSize; x <= reach.right() / tileSize; ++x) {
        const size_t at = size_t(y) * size_t(columns) + size_t(x);
        if (!dirty[at]) ++dirtyCount;
        dirty[at] = true;
      }
  }
  if (2 * dirtyCount > columns * rows) return false;
  // Runs of dirty tiles in a row, each grown down over the rows below with the same run.
  std::vector<QRect> tiles;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < columns;) {
      if (!dirty[size_t(y) * size_t(columns) + size_t(x)]) {
        ++x;
        continue;
      }
      int end = x;
      while (end < columns && dirty[size_t(y) * size_t(columns) + size_t(end)]) ++end;
      int bottom = y + 1;
      const auto sameRun = [&](int row) {
        for (int i = x; i < end; ++i)
          if (!dirty[size_t(row) * size_t(columns) + size_t(i)]) return false;
        return end == columns || !dirty[size_t(row) * size_t(columns) + size_t(end)];
      };
      while (bottom < rows && (x == 0 || !dirty[size_t(bottom) * size_t(columns) + size_t(x - 1)]) && sameRun(bottom)) {
        for (int i = x; i < end; ++i) dirty[size_t(bottom) * size_t(columns) + size_t(i)] = false;
        ++bottom;
      }
      tiles.push_back(QRect(x * tileSize, y * tileSize, (end - x) * tileSize, (bottom - y) * tileSize)
                          .translated(whole.topLeft())
                          .intersected(whole));
      x = end;
    }
  lastPatchedTiles_ = dirtyCount;
  if (tiles.empty()) return true;
  // The curves that reach the tiles are painted as a whole frame paints them (an ordinary clip
  // changes how the thinnest pens are drawn) into a scratch frame, in bands over the rows the tiles
  // span, each held there by the engine's system clip as a whole frame's bands are; then the tiles
  // are copied. No other curve touches a tile's pixels, so there they equal a whole frame's.
  if (scratch_.size() != image_.size() || scratch_.format() != image_.format()) scratch_ = QImage(image_.size(), image_.format());
  QRect spanned;
  for (const QRect& tile : tiles) spanned |= tile;
  spanned.translate(-whole.topLeft());
  paintEdgesInBands(scratch_, whole, spanned, bands_ ? bands_ : bandsFor(spanned.height()), page, shown, edges,
                    [&](const QRect& rows) {
                      const QRect band = rows.translated(whole.topLeft()).adjusted(-smear, -smear, smear, smear);
                      std::vector<QRectF> areas;
                      for (const QRect& tile : tiles) {
                        const QRect reached = tile.adjusted(-smear, -smear, smear, smear).intersected(band);
                        if (!reached.isEmpty()) areas.push_back(toScene.mapRect(QRectF(reached)));
                      }
                      return areas;
                    });
  QPainter layer(&image_);
  layer.setCompositionMode(QPainter::CompositionMode_Source);
  for (const QRect& tile : tiles) {
    const QRect inImage = tile.translated(-whole.topLeft());
    layer.drawImage(inImage.topLeft(), scratch_, inImage);
  }
  return true;
}

void EdgeLayerCache::paint(QPainter& painter, const QRect& exposed, const QRect& whole, const QColor& page,
                           const QTransform& shown, const std::shared_ptr<const EdgePainter>& edges) {
  // A see-through page would show what the target held before, which the image does not know.
  const auto format = page.alpha() == 255 ? copyableFormat(painter) : std::nullopt;
  const bool sameView = format && !image_.isNull() && layer_ && image_.format() == *format &&
                        image_.size() == whole.size() && page_ == page && shown_ == shown;
  if (exposed != whole) {
    // A part of the frame the image shows is that frame's own pixels; anything else is painted
    // there alone.
    if (sameView && layer_->layerKey() == edges->layerKey()) {
      ++copiedParts_;
      painter.save();
      painter.setCompositionMode(QPainter::CompositionMode_Source);
      painter.drawImage(exposed.topLeft(), image_, exposed.translated(-whole.topLeft()));
      painter.restore();
    } else {
      paintDirect(painter, exposed, page, shown, *edges);
    }
    return;
  }
  if (!format) {
    paintDirect(painter, exposed, page, shown, *edges);
    return;
  }
  const bool earlierAtSameView = !earlier_.image.isNull() && earlier_.key == edges->layerKey() &&
                                 earlier_.image.format() == *format && earlier_.image.size() == whole.size() &&
                                 earlier_.page == page && earlier_.shown == shown;
  if (sameView && layer_->layerKey() == edges->layerKey()) {
    ++copiedFrames_;
  } else if (earlierAtSameView) {
    // The layer shown before the last one is back (a fold undone, every branch expanded again).
    std::swap(image_, earlier_.image);
    earlier_.key = layer_ ? layer_->layerKey() : 0;
    earlier_.page = std::exchange(page_, page);
    earlier_.shown = std::exchange(shown_, shown);
    ++copiedFrames_;
  } else if (sameView && patch(whole, page, shown, *edges)) {
    ++patchedFrames_;
  } else {
    // The frame painted over is kept as the earlier one; the earlier one's memory serves again,
    // sparing a fresh image's page faults.
    if (layer_ && !image_.isNull()) {
      std::swap(image_, earlier_.image);
      earlier_.key = layer_->layerKey();
      earlier_.page = page_;
      earlier_.shown = shown_;
    }
    if (image_.size() != whole.size() || image_.format() != *format) image_ = QImage(whole.size(), *format);
    // In bands on several threads: on a sheet whose connectors all cross the view their stroke is
    // nearly all of the frame, and each band's pixels equal those of one paint of the whole.
    paintEdgesInBands(image_, whole, {}, bands_ ? bands_ : bandsFor(whole.height()), page, shown, *edges,
                      [&](const QRect& rows) {
                        const QRect reached = rows.translated(whole.topLeft()).adjusted(-smear, -smear, smear, smear);
                        return std::vector{shown.inverted().mapRect(QRectF(reached))};
                      });
    page_ = page;
    shown_ = shown;
  }
  // The replaced layer may be the last hold on a sheet's worth of nodes.
  if (layer_ != edges) releaseOffThread(std::exchange(layer_, edges));
  painter.save();
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(whole.topLeft(), image_);
  painter.restore();
}

} // namespace corvane
