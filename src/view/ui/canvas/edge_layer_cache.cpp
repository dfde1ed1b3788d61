#include "view/ui/canvas/edge_layer_cache.h"

#include "model/release_off_thread.h"
#include "view/paint/edge_painter.h"
#include "view/ui/canvas/banded_edges.h"
#include "view/ui/canvas/banded_paint.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QThreadPool>

#include <atomic>
#include <cmath>
#include <new>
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

EdgeLayerCache::DirtyTiles EdgeLayerCache::dirtyTiles(const QRect& whole, const QTransform& shown,
                                                      const EdgePainter& edges, const EdgePainter& kept) {
  const QRectF visible = shown.inverted().mapRect(QRectF(whole));
  const double scale = std::max(std::hypot(shown.m11(), shown.m12()), 1e-9);
  const std::vector<QRectF> differing = edges.differencesFrom(kept, visible, tileSize / scale);
  DirtyTiles tiles;
  tiles.columns = (whole.width() + tileSize - 1) / tileSize;
  tiles.rows = (whole.height() + tileSize - 1) / tileSize;
  tiles.dirty.resize(size_t(tiles.columns) * size_t(tiles.rows));
  for (const QRectF& box : differing) {
    const QRect reach =
        shown.mapRect(box).toAlignedRect().adjusted(-smear, -smear, smear, smear).intersected(whole).translated(-whole.topLeft());
    if (reach.isEmpty()) continue;
    for (int y = reach.top() / tileSize; y <= reach.bottom() / tileSize; ++y)
      for (int x = reach.left() / tileSize; x <= reach.right() / tileSize; ++x) {
        const size_t at = size_t(y) * size_t(tiles.columns) + size_t(x);
        if (!tiles.dirty[at]) ++tiles.count;
        tiles.dirty[at] = true;
      }
  }
  return tiles;
}

bool EdgeLayerCache::patch(const QRect& whole, const QColor& page, const QTransform& shown, const EdgePainter& edges,
                           std::optional<DirtyTiles> found) {
  const QTransform toScene = shown.inverted();
  DirtyTiles plan = found ? std::move(*found) : dirtyTiles(whole, shown, edges, *layer_);
  if (plan.tooMany()) return false;
  const int columns = plan.columns;
  const int rows = plan.rows;
  const int dirtyCount = plan.count;
  std::vector<bool>& dirty = plan.dirty;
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

namespace {

// The page and every connector of a whole frame into `image`, in bands on several threads: on a
// sheet whose connectors all cross the view their stroke is nearly all of the frame, and each
// band's pixels equal those of one paint of the whole.
void paintWhole(QImage& image, const QRect& whole, int bands, const QColor& page, const QTransform& shown,
                const EdgePainter& edges, const std::atomic<bool>* stop = nullptr) {
  paintEdgesInBands(
      image, whole, {}, bands ? bands : bandsFor(whole.height()), page, shown, edges,
      [&](const QRect& rows) {
        const QRect reached = rows.translated(whole.topLeft()).adjusted(-smear, -smear, smear, smear);
        return std::vector{shown.inverted().mapRect(QRectF(reached))};
      },
      stop);
}

// The thread a paint ahead runs on, apart from the bands' own pool (its bands run there) and the
// global pool (replaced layers freed there). Never destroyed: its idle thread ends by itself.
QThreadPool& aheadThread() {
  static QThreadPool* const pool = [] {
    auto* thread = new QThreadPool;
    thread->setMaxThreadCount(1);
    return thread;
  }();
  return *pool;
}

} // namespace

EdgeLayerCache::~EdgeLayerCache() {
  if (!ahead_) return;
  ahead_->stop.store(true, std::memory_order_relaxed);
  ahead_->ended.wait();
}

void EdgeLayerCache::paintAhead(const QRect& whole, const QColor& page, const QTransform& shown,
                                const std::shared_ptr<const EdgePainter>& edges) {
  finishAhead();
  if (!edges || !layer_ || image_.isNull() || image_.size() != whole.size() || page.alpha() != 255) return;
  const quint64 key = edges->layerKey();
  if (layer_->layerKey() == key || (!earlier_.image.isNull() && earlier_.key == key)) return;
  const bool sameView = page_ == page && shown_ == shown;
  if (sameView && edges->refiledFrom(*layer_)) {
    aheadOfRefiled(whole, page, shown, edges);
    return;
  }
  const std::shared_ptr<Ahead> ahead = startedAhead(whole, page, shown, edges);
  if (sameView) ahead->kept = layer_;
  runAhead(ahead);
}

void EdgeLayerCache::aheadOfRefiled(const QRect& whole, const QColor& page, const QTransform& shown,
                                    const std::shared_ptr<const EdgePainter>& edges) {
  // An edit's layer, refiled from the one shown: its tiles come from the refiled slots alone and
  // are found at once. A few are the frame's to patch, handed to it as found; where so many
  // differ that the frame would paint the whole layer, that paint starts now, while the commit
  // and the rest of the reload run.
  DirtyTiles tiles = dirtyTiles(whole, shown, *edges, *layer_);
  const std::shared_ptr<Ahead> ahead = startedAhead(whole, page, shown, edges);
  if (tiles.tooMany()) {
    runAhead(ahead);
    return;
  }
  ahead->tiles = std::move(tiles);
  std::promise<void> found;
  ahead->ended = found.get_future();
  found.set_value();
}

std::shared_ptr<EdgeLayerCache::Ahead> EdgeLayerCache::startedAhead(const QRect& whole, const QColor& page,
                                                                    const QTransform& shown,
                                                                    const std::shared_ptr<const EdgePainter>& edges) {
  auto ahead = std::make_shared<Ahead>();
  ahead->edges = edges;
  ahead->whole = whole;
  ahead->page = page;
  ahead->shown = shown;
  ahead->format = image_.format();
  ahead->bands = bands_;
  // The earlier frame's memory, as a whole paint takes it, sparing a fresh image's page faults;
  // it comes back to the earlier frame when the paint ahead is not shown.
  ahead->image = std::move(earlier_.image);
  ahead_ = ahead;
  return ahead;
}

void EdgeLayerCache::runAhead(const std::shared_ptr<Ahead>& ahead) {
  auto ended = std::make_shared<std::promise<void>>();
  ahead->ended = ended->get_future();
  // Safe on another thread: it reads only the layers, which nothing writes once made, the copies
  // `startedAhead` made and the atomic `stop`, and writes only the paint ahead's own image, tiles
  // and failure, which the cache reads after waiting for `ended`. It holds the paint ahead itself
  // and never reads the cache, which waits for it before it goes.
  aheadThread().start([ahead, ended] {
    try {
      // One replaced before its turn came is left undone.
      const bool stopped = ahead->stop.load(std::memory_order_relaxed);
      if (ahead->kept && !stopped) {
        DirtyTiles tiles = dirtyTiles(ahead->whole, ahead->shown, *ahead->edges, *ahead->kept);
        if (!tiles.tooMany()) ahead->tiles = std::move(tiles);
      }
      if (!ahead->tiles && !stopped) {
        if (ahead->image.size() != ahead->whole.size() || ahead->image.format() != ahead->format)
          ahead->image = QImage(ahead->whole.size(), ahead->format);
        if (ahead->image.isNull()) throw std::bad_alloc();
        paintWhole(ahead->image, ahead->whole, ahead->bands, ahead->page, ahead->shown, *ahead->edges, &ahead->stop);
      }
    } catch (...) {
      ahead->failed = true;
    }
    ended->set_value();
  });
}

std::shared_ptr<EdgeLayerCache::Ahead> EdgeLayerCache::finishAhead(const std::function<bool(const Ahead&)>& keepImage) {
  std::shared_ptr<Ahead> ahead = std::exchange(ahead_, nullptr);
  if (!ahead) return nullptr;
  // A paint nobody will show is not waited for to its end: its bands give up between curves.
  const bool kept = keepImage && keepImage(*ahead);
  if (!kept) ahead->stop.store(true, std::memory_order_relaxed);
  ahead->ended.wait();
  if (ahead->failed) {
    // Whatever it painted over the earlier frame shows neither layer.
    earlier_ = {};
  } else if (ahead->tiles) {
    earlier_.image = std::move(ahead->image);
  } else if (!kept) {
    // Part painted, if at all: the memory serves a later whole paint and shows no layer.
    earlier_ = {std::move(ahead->image), 0, {}, {}};
  }
  return ahead;
}

void EdgeLayerCache::paint(QPainter& painter, const QRect& exposed, const QRect& whole, const QColor& page,
                           const QTransform& shown, const std::shared_ptr<const EdgePainter>& edges) {
  // A see-through page would show what the target held before, which the image does not know.
  const auto format = page.alpha() == 255 ? copyableFormat(painter) : std::nullopt;
  if (exposed != whole || !format) {
    const bool sameView = format && !image_.isNull() && layer_ && image_.format() == *format &&
                          image_.size() == whole.size() && page_ == page && shown_ == shown;
    // A part of the frame the image shows is that frame's own pixels; anything else is painted
    // there alone.
    if (exposed != whole && sameView && layer_->layerKey() == edges->layerKey()) {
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
  // A paint ahead serves this frame only where it was made for this layer at this view, over the
  // image as it is now (a paint ahead follows every whole frame, so the image has not changed).
  const auto forThisFrame = [&](const Ahead& ahead) {
    return ahead.edges->layerKey() == edges->layerKey() && ahead.page == page && ahead.shown == shown &&
           ahead.whole.size() == whole.size() && ahead.format == *format;
  };
  const std::shared_ptr<Ahead> ahead = finishAhead(forThisFrame);
  const bool takenAhead = ahead && !ahead->failed && forThisFrame(*ahead);
  const bool paintedAhead = takenAhead && !ahead->tiles;
  const bool sameView = !image_.isNull() && layer_ && image_.format() == *format && image_.size() == whole.size() &&
                        page_ == page && shown_ == shown;
  const bool earlierAtSameView = !earlier_.image.isNull() && earlier_.key == edges->layerKey() &&
                                 earlier_.image.format() == *format && earlier_.image.size() == whole.size() &&
                                 earlier_.page == page && earlier_.shown == shown;
  if (takenAhead) ++framesTakenAhead_;
  if (sameView && layer_->layerKey() == edges->layerKey()) {
    ++copiedFrames_;
  } else if (earlierAtSameView) {
    // The layer shown before the last one is back (a fold undone, every branch expanded again).
    std::swap(image_, earlier_.image);
    earlier_.key = layer_ ? layer_->layerKey() : 0;
    earlier_.page = std::exchange(page_, page);
    earlier_.shown = std::exchange(shown_, shown);
    ++copiedFrames_;
  } else if (sameView && !paintedAhead &&
             patch(whole, page, shown, *edges, takenAhead ? std::move(ahead->tiles) : std::optional<DirtyTiles>())) {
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
    if (paintedAhead) {
      image_ = std::move(ahead->image);
    } else {
      if (image_.size() != whole.size() || image_.format() != *format) image_ = QImage(whole.size(), *format);
      paintWhole(image_, whole, bands_, page, shown, *edges);
    }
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
