#include "view/ui/canvas/banded_edges.h"

#include "view/paint/edge_painter.h"
#include "view/ui/canvas/banded_paint.h"

#include <QPainter>

#include <algorithm>
#include <climits>

namespace corvane {

namespace {

// Curves whose outlines are held at once: a few megabytes of outlines, and enough curves per run
// that handing runs to the threads costs little beside building and filling them.
constexpr size_t outlineRun = 4'096;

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
  ConnectorOutlines outlines(outlined ? edges.connectorSlots() : 0);
  size_t from = 0;
  do {
    const size_t to = std::min(all.size(), from + outlineRun);
    // The run strokes the slots from the run's first up to the next run's first; the first run
    // starts with the page and the last ends with the relations.
    const int firstSlot = from == 0 ? INT_MIN : all[from];
    const int endSlot = to < all.size() ? all[to] : INT_MAX;
    runInParts(bands, [&](int part) {
      // Interleaved: neighbours in drawing order bunch on one side of the root, with curves alike.
      // Each part lets go of the outlines it built for the run before.
      if (from > 0)
        for (size_t k = from - outlineRun + size_t(part); k < from; k += size_t(bands)) outlines[size_t(all[k])] = {};
      for (size_t k = from + size_t(part); k < to; k += size_t(bands))
        outlines[size_t(all[k])] = edges.connectorOutline(all[k], visible);
    });
    paintInBands(
        image, bands,
        [&](QPainter& painter, const QRect& rows) {
          const size_t band = size_t(std::lower_bound(tops.begin(), tops.end(), rows.top()) - tops.begin());
          if (areas[band].empty()) return;
          painter.translate(-frame.topLeft());
          if (from == 0) painter.fillRect(frame, page);
          painter.setRenderHint(QPainter::Antialiasing);
          painter.setTransform(shown, true);
          const std::vector<int>& mine = drawn[band];
          const auto first = std::lower_bound(mine.begin(), mine.end(), firstSlot);
          const auto end = std::lower_bound(first, mine.end(), endSlot);
          edges.strokeConnectors(painter, visible, {first, end}, outlined ? &outlines : nullptr);
          if (to == all.size()) edges.paintRelations(painter, visible, areas[band]);
        },
        within);
    from = to;
  } while (from < all.size());
}

} // namespace corvane
