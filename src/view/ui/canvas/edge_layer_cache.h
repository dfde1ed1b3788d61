#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QTransform>

#include <memory>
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
// another (a fold and its undo) is copied.
class EdgeLayerCache {
 public:
  // Paints the page over `exposed` (widget coordinates) and `edges` seen through `shown`, from
  // the kept image when nothing it depends on changed. `painter` is at widget coordinates.
  void paint(QPainter& painter, const QRect& exposed, const QRect& whole, const QColor& page,
             const QTransform& shown, const std::shared_ptr<const EdgePainter>& edges);

  // Frames copied from the kept image as it was, for tests.
  int copiedFrames() const { return copiedFrames_; }
  // Partial repaints copied from the kept image, for tests.
  int copiedParts() const { return copiedParts_; }
  // Frames for which only the tiles where the layer changed were painted again, for tests.
  int patchedFrames() const { return patchedFrames_; }
  // The tiles painted again for the last patched frame, for tests.
  int lastPatchedTiles() const { return lastPatchedTiles_; }

  static constexpr int tileSize = 32;

  // The bands a frame (and the tile patch's scratch frame) is painted in; 0, the default, chooses
  // by the height painted (`bandsFor`), 1 paints with one painter.
  void setBands(int bands) { bands_ = bands; }

 private:
  // Paints again the tiles of the kept image where `edges` differs from the layer it shows; false
  // (nothing painted) when so much differs that a whole paint costs less.
  bool patch(const QRect& whole, const QColor& page, const QTransform& shown, const EdgePainter& edges);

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
};

} // namespace corvane
