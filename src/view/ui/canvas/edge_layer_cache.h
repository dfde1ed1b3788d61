#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QTransform>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace corvane {

class EdgePainter;

// The page and the connector layer of the last whole frame, kept as an image: a frame at the same
// view over the same layer (or one its painter says draws alike) copies it instead of stroking
// every connector again, which on a sheet whose connectors all cross the view is nearly all of
// the frame. A frame at the same view over a changed layer paints again only the tiles where the
// two layers differ, each with every curve that crosses it, built as a whole frame builds it. The
// image is painted by the calls a direct paint makes and copied pixel for pixel, never scaled or
// blended, so a copied frame equals a painted one. A whole frame is painted in bands of rows on
// several threads (`paintInBands`), each band with the pixels one painter gives. A partial repaint
// at the view and over the layer the image shows is copied from it too, so it shows the whole
// frame's pixels; other partial repaints, a see-through page and targets it cannot copy onto
// exactly (a scaled device, a format other than 32-bit) are painted directly, as before. The whole
// frame before the last one is kept too, so a layer shown again at the same view right after
// another (a fold and its undo) is copied. A layer the next frame would paint afresh can be
// painted ahead on other threads (`paintAhead`), while the caller goes on: that frame then only
// copies it.
class EdgeLayerCache {
 public:
  EdgeLayerCache() = default;
  // Stops a paint ahead under way and waits for it: its bands must not outlive the canvas and the
  // application whose layer they paint.
  ~EdgeLayerCache();
  // Not copied: a copy would share the paint ahead.
  EdgeLayerCache(const EdgeLayerCache&) = delete;
  EdgeLayerCache& operator=(const EdgeLayerCache&) = delete;

  // Paints the page over `exposed` (widget coordinates) and `edges` seen through `shown`, from
  // the kept image when nothing it depends on changed. `painter` is at widget coordinates.
  void paint(QPainter& painter, const QRect& exposed, const QRect& whole, const QColor& page,
             const QTransform& shown, const std::shared_ptr<const EdgePainter>& edges);

  // Starts, on other threads, what the next whole frame of `edges` at this view does with the kept
  // image when it cannot copy it: its whole paint, or the tiles to paint again where it would
  // patch the image. Nothing is shown until that frame (`paint` with the same view, page and
  // layer) takes it; a frame of anything else drops it, and a paint ahead started later replaces
  // it, either stopping it part way. Only after a whole frame was painted (its format is then
  // known) and where no kept frame shows the layer already. For a layer refiled from the one shown
  // at the same view (an edit's) the tiles to patch are found at once, and the whole paint
  // started only where so many differ that the frame would paint the whole layer.
  void paintAhead(const QRect& whole, const QColor& page, const QTransform& shown,
                  const std::shared_ptr<const EdgePainter>& edges);

  // Frames copied from the kept image as it was, for tests.
  int copiedFrames() const { return copiedFrames_; }
  // Partial repaints copied from the kept image, for tests.
  int copiedParts() const { return copiedParts_; }
  // Frames for which only the tiles where the layer changed were painted again, for tests.
  int patchedFrames() const { return patchedFrames_; }
  // The tiles painted again for the last patched frame, for tests.
  int lastPatchedTiles() const { return lastPatchedTiles_; }
  // Frames whose paint (or the tiles to patch) was taken from a paint ahead, for tests.
  int framesTakenAhead() const { return framesTakenAhead_; }

  static constexpr int tileSize = 32;

  // The bands a frame (and the tile patch's scratch frame) is painted in; 0, the default, chooses
  // by the height painted (`bandsFor`), 1 paints with one painter.
  void setBands(int bands) { bands_ = bands; }

 private:
  // The tiles of a frame where two layers differ.
  struct DirtyTiles {
    int columns = 0;
    int rows = 0;
    std::vector<bool> dirty; // by row, then column
    int count = 0;
    // So much differs that a whole paint costs less than a patch.
    bool tooMany() const { return 2 * count > columns * rows; }
  };
  static DirtyTiles dirtyTiles(const QRect& whole, const QTransform& shown, const EdgePainter& edges,
                               const EdgePainter& kept);
  // Paints again the tiles of the kept image where `edges` differs from the layer it shows (those
  // of `tiles`, found for them, when given); false (nothing painted) when so much differs that a
  // whole paint costs less.
  bool patch(const QRect& whole, const QColor& page, const QTransform& shown, const EdgePainter& edges,
             std::optional<DirtyTiles> tiles);
  // A paint ahead, shared with the thread that does it. That thread reads only what is set before
  // it starts (the layers are never written once made) and `stop`, an atomic the cache may set at
  // any time, and writes only `image`, `tiles` and `failed`, which the cache reads once `ended` is
  // ready.
  struct Ahead {
    std::shared_ptr<const EdgePainter> edges;
    std::shared_ptr<const EdgePainter> kept; // the layer the kept image showed, where it was at the same view
    QRect whole;
    QColor page;
    QTransform shown;
    QImage::Format format;
    int bands = 0;
    QImage image; // the earlier frame's memory, painted over unless `tiles` is set
    std::optional<DirtyTiles> tiles;
    bool failed = false;
    std::atomic<bool> stop{false};
    std::future<void> ended;
  };
  // The paint ahead of a layer refiled from the one shown, at the same view.
  void aheadOfRefiled(const QRect& whole, const QColor& page, const QTransform& shown,
                      const std::shared_ptr<const EdgePainter>& edges);
  // A paint ahead of `edges` at this view over the earlier frame's memory, filed as the one under
  // way; its caller sets it going.
  std::shared_ptr<Ahead> startedAhead(const QRect& whole, const QColor& page, const QTransform& shown,
                                      const std::shared_ptr<const EdgePainter>& edges);
  // Runs the paint ahead on its thread, its `ended` ready once it is done.
  static void runAhead(const std::shared_ptr<Ahead>& ahead);
  // Waits for the paint ahead under way, if any, and takes it; the earlier frame gets its memory
  // back, painted by it or not, unless `keepImage` holds for it and it was painted (the caller
  // then shows it). One `keepImage` does not hold for is stopped first.
  std::shared_ptr<Ahead> finishAhead(const std::function<bool(const Ahead&)>& keepImage = {});

  QImage image_;
  // The whole frame painted before the last one, with what it showed: a layer that comes back
  // at the same view (a fold undone) is copied from it. It holds no layer, only its key.
  struct Earlier {
    QImage image;
    quint64 key = 0;
    QColor page;
    QTransform shown;
  } earlier_;
  QImage scratch_; // where the tiles of a patched frame are painted before they are copied
  std::shared_ptr<const EdgePainter> layer_; // the layer the image shows
  QColor page_;
  QTransform shown_;
  int bands_ = 0;
  int copiedFrames_ = 0;
  int copiedParts_ = 0;
  int patchedFrames_ = 0;
  int lastPatchedTiles_ = 0;
  int framesTakenAhead_ = 0;
  std::shared_ptr<Ahead> ahead_;
};

} // namespace corvane
