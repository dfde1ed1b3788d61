#include "view/ui/canvas/banded_edges.h"

#include "model/release_off_thread.h"
#include "view/paint/edge_painter.h"
#include "view/ui/canvas/banded_paint.h"

#include <QPainter>

#include <algorithm>
#include <atomic>
#include <climits>

namespace corvane {

namespace {

// Curves whose outlines are held at once: some tens of megabytes of outlines, and enough curves per
// run that a frame of ten thousand curves is one run (each run waits for its slowest band).
constexpr size_t outlineRun = 16'384;

enum OutlineState : int { unbuilt, building, built };

} // namespace

void paintEdgesInBands(QImage& image, const QRect& frame, const QRect& within, int bands, const QColor& page,
                       const QTransform& shown, const EdgePainter& edges, const BandReach& reachOf) {
  const QRect area = within.isNull() ? image.rect() : within.intersected(image.rect());
  if (area.isEmpty()) return;
  bands = std::clamp(bands, 1, area.height());
  const QRectF visible = shown.inverted().mapRect(QRectF(frame));
  // What each band strokes, found once for all the runs.
  const size_t count = size_t(bands);
  std::vector<int> tops(count);
  std::vector<std::vector<QRectF>> areas(count);
  std::vector<std::vector<int>> drawn(count);
  runInParts(bands, [&](int band) {
    const QRect rows = bandRows(area, bands, band);
    tops[size_t(band)] = rows.top();
    areas[size_t(band)] = reachOf(rows);
    // No areas: the band's rows are not asked for.
    if (!areas[size_t(band)].empty()) drawn[size_t(band)] = edges.connectorsDrawn(visible, areas[size_t(band)]);
  });
  const bool outlined = bands > 1 && EdgePainter::strokedThroughOutlines(shown);
  // Every curve some band strokes, in drawing order: the runs are cut from it.
  std::vector<int> all;
  if (outlined) {
    for (const std::vector<int>& band : drawn) all.insert(all.end(), band.begin(), band.end());
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
  }
  size_t from = 0;
  do {
    const size_t to = std::min(all.size(), from + outlineRun);
    // The run strokes the slots from the run's first up to the next run's first; the first run
    // starts with the page and the last ends with the relations.
    const int firstSlot = from == 0 ? INT_MIN : all[from];
    const int endSlot = to < all.size() ? all[to] : INT_MAX;
    // The run's outlines: each band first builds its share of them (every band-th, interleaved,
    // since neighbours in drawing order bunch on one side of the root), then fills its curves;
    // an outline not built yet by then is built by the first band that reaches it while the
    // others that reach it wait. No band waits for one that has not started, and no curve is built
    // twice.
    std::vector<QPainterPath> outlines(outlined ? to - from : 0);
    std::vector<std::atomic<int>> states(outlines.size()); // unbuilt, being built, built
    const auto claim = [&](size_t k) {
      int seen = unbuilt;
      if (!states[k].compare_exchange_strong(seen, building, std::memory_order_acquire)) return false;
      outlines[k] = edges.connectorOutline(all[from + k], visible);
      states[k].store(built, std::memory_order_release);
      states[k].notify_all();
      return true;
    };
    const ConnectorOutlineOf outlineOf = [&](int slot) -> const QPainterPath* {
      const size_t k = size_t(std::lower_bound(all.begin() + qsizetype(from), all.begin() + qsizetype(to), slot) -
                              all.begin()) - from;
      if (!claim(k))
        for (int seen; (seen = states[k].load(std::memory_order_acquire)) != built;)
          states[k].wait(seen, std::memory_order_acquire);
      return &outlines[k];
    };
    paintInBands(
        image, bands,
        [&](QPainter& painter, const QRect& rows) {
          const size_t band = size_t(std::lower_bound(tops.begin(), tops.end(), rows.top()) - tops.begin());
          for (size_t k = band; k < outlines.size(); k += count) claim(k);
          if (areas[band].empty()) return;
          painter.translate(-frame.topLeft());
          if (from == 0) painter.fillRect(frame, page);
          painter.setRenderHint(QPainter::Antialiasing);
          painter.setTransform(shown, true);
          const std::vector<int>& mine = drawn[band];
          const auto first = std::lower_bound(mine.begin(), mine.end(), firstSlot);
          const auto end = std::lower_bound(first, mine.end(), endSlot);
          edges.strokeConnectors(painter, visible, {first, end}, outlined ? outlineOf : ConnectorOutlineOf());
          if (to == all.size()) edges.paintRelations(painter, visible, areas[band]);
        },
        within);
    // Thousands of paths to free, which the frame need not wait for.
    if (!outlines.empty()) releaseOffThread(std::move(outlines));
    from = to;
  } while (from < all.size());
}

} // namespace corvane
