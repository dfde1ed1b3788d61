#include "view/ui/canvas/banded_edges.h"

#include "model/release_off_thread.h"
#include "view/paint/edge_painter.h"
#include "view/ui/canvas/band_balance.h"
#include "view/ui/canvas/banded_paint.h"

#include <QPainter>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <iterator>
#include <memory>
#include <span>

namespace corvane {

namespace {

// Curves whose outlines a run holds (two runs are painted at once at most): some tens of megabytes
// of outlines, and enough curves per run that a frame of ten thousand curves is one run.
constexpr size_t outlineRun = 16'384;

enum OutlineState : int { unbuilt, building, built };

// What a band's fill costs of each curve it fills, in rows of a curve at its root end. Beside the
// rows the curve covers there, for reaching the band at all: the copy of the curve's outline, the
// walk over it and the fill's set-up, which each band it crosses repeats (timed per band over a
// flat sheet's fan of 100,000 curves, a row of a curve costs about 0.18 µs and cutting the same
// rows into three times the bands doubled the fills' CPU, about 3.5 µs a curve and band). And a
// row costs more the farther it lies from the curve's root end: over the fan of a flat sheet of
// 10,000 nodes, bands of equal rows and curves cost about a third more at the frame's edges, 400
// rows from the root, than beside it, for bands of 57 rows and of 110 alike.
constexpr BandCost fillCost{.perCurve = 20, .perRowAway = 1.0 / 1'100};
// Rows beyond a curve's ends that its antialiasing may reach, beside the pen's half width.
constexpr int smearRows = 2;

// Curves a band strokes between two looks at whether its paint was given up: a fraction of a
// millisecond of a flat sheet's band (about 50 ms for its 10,000 curves), so a replaced paint frees
// its threads at once.
constexpr size_t strokesBetweenStopChecks = 64;

} // namespace

void paintEdgesInBands(QImage& image, const QRect& frame, const QRect& within, int bands, const QColor& page,
                       const QTransform& shown, const EdgePainter& edges, const BandReach& reachOf,
                       const std::atomic<bool>* stop) {
  const auto stopped = [stop] { return stop && stop->load(std::memory_order_relaxed); };
  const QRect area = within.isNull() ? image.rect() : within.intersected(image.rect());
  if (area.isEmpty() || stopped()) return;
  bands = std::clamp(bands, 1, area.height());
  const QRectF visible = shown.inverted().mapRect(QRectF(frame));
  // What each of `bands` bands of equal rows strokes, found once for all the runs.
  const size_t count = size_t(bands);
  std::vector<QRect> equalRows(count);
  std::vector<int> equalTops(count);
  std::vector<std::vector<QRectF>> areas(count);
  std::vector<std::vector<int>> drawn(count);
  runInParts(bands, [&](int band) {
    const QRect rows = bandRows(area, bands, band);
    equalRows[size_t(band)] = rows;
    equalTops[size_t(band)] = rows.top();
    areas[size_t(band)] = reachOf(rows);
    // No areas: the band's rows are not asked for.
    if (!areas[size_t(band)].empty()) drawn[size_t(band)] = edges.connectorsDrawn(visible, areas[size_t(band)]);
  });
  const bool outlined = bands > 1 && EdgePainter::strokedThroughOutlines(shown);
  // Rows beyond a curve's ends that its stroke may cover (outlines are filled only where the
  // transform is a plain scale).
  const int spanMargin = int(std::ceil(EdgePainter::connectorPenWidth() * shown.m22() / 2)) + smearRows;
  // Every curve some band strokes, in drawing order: the runs are cut from it.
  std::vector<int> all;
  if (outlined) {
    // Marked by slot rather than gathered and sorted: the bands' lists hold most curves many times
    // over (800,000 entries for a flat sheet of 100,000 nodes).
    int last = -1;
    for (const std::vector<int>& band : drawn)
      if (!band.empty()) last = std::max(last, band.back());
    std::vector<bool> stroked(size_t(last + 1));
    for (const std::vector<int>& band : drawn)
      for (const int slot : band) stroked[size_t(slot)] = true;
    for (int slot = 0; slot <= last; ++slot)
      if (stroked[size_t(slot)]) all.push_back(slot);
  }
  // The runs: the slots each strokes, from the run's first up to the next run's first (the first
  // run starts with the page and the last ends with the relations), and its bands. Where outlines
  // are filled, a run's rows are cut so that each band fills about as much of the run's curves:
  // the runs follow the drawing order, in which a flat sheet's neighbours bunch on one side of the
  // root, so bands of equal rows leave those on the other side with next to nothing to fill while
  // the frame waits for the rest. Each band strokes the curves of the equal bands its rows lie in,
  // which hold every curve that reaches its rows (its clip keeps the others off them).
  struct Run {
    size_t from = 0;
    size_t to = 0;
    int firstSlot = INT_MIN;
    int endSlot = INT_MAX;
    std::vector<QRect> rows;
    // The rows each of the run's curves may cover, in the run's order.
    std::vector<RowSpan> spans;
    // The run's outlines: each band first builds its share of them (every band-th, interleaved,
    // since neighbours in drawing order bunch on one side of the root), then fills its curves;
    // an outline not built yet by then is built by the first band that reaches it while the
    // others that reach it wait. No band waits for one that has not started, and no curve is
    // built twice.
    std::vector<OutlineRows> outlines;
    std::unique_ptr<std::atomic<int>[]> states; // unbuilt, being built, built
  };
  std::vector<Run> runs(std::max<size_t>(1, (all.size() + outlineRun - 1) / outlineRun));
  // Planned on several threads: each run writes only its own plan and reads the layer, which
  // nothing writes meanwhile.
  runInParts(int(runs.size()), [&](int index) {
    Run& run = runs[size_t(index)];
    run.from = size_t(index) * outlineRun;
    run.to = std::min(all.size(), run.from + outlineRun);
    run.firstSlot = run.from == 0 ? INT_MIN : all[run.from];
    run.endSlot = run.to < all.size() ? all[run.to] : INT_MAX;
    run.rows = equalRows;
    if (outlined) {
      run.spans.reserve(run.to - run.from);
      for (size_t k = run.from; k < run.to; ++k) {
        const auto [root, end] = edges.connectorEnds(all[k]);
        const double rootRow = shown.map(root).y() - frame.top();
        const double endRow = shown.map(end).y() - frame.top();
        run.spans.push_back({int(std::floor(std::min(rootRow, endRow))) - spanMargin,
                             int(std::ceil(std::max(rootRow, endRow))) + spanMargin, int(std::lround(rootRow))});
      }
      run.rows = balancedBands(area, bands, run.spans, fillCost);
      run.outlines.resize(run.to - run.from);
      run.states = std::make_unique<std::atomic<int>[]>(run.to - run.from);
    }
  });
  const auto equalBandOf = [&](int row) {
    return size_t(std::upper_bound(equalTops.begin(), equalTops.end(), row) - equalTops.begin()) - 1;
  };
  std::vector<std::vector<QRect>> bandsOfRuns;
  for (const Run& run : runs) bandsOfRuns.push_back(run.rows);
  paintRunsInBands(
      image, bandsOfRuns,
      [&](QPainter& painter, size_t index, size_t band, const QRect& rows) {
        Run& run = runs[index];
        const size_t from = run.from;
        const size_t to = run.to;
        const auto claim = [&](size_t k) {
          int seen = unbuilt;
          if (!run.states[k].compare_exchange_strong(seen, building, std::memory_order_acquire)) return false;
          run.outlines[k] = OutlineRows(edges.connectorOutline(all[from + k], visible));
          run.states[k].store(built, std::memory_order_release);
          run.states[k].notify_all();
          return true;
        };
        const ConnectorOutlineOf outlineOf = [&](int slot) -> const OutlineRows* {
          const size_t k = size_t(std::lower_bound(all.begin() + qsizetype(from), all.begin() + qsizetype(to), slot) -
                                  all.begin()) - from;
          if (!claim(k))
            for (int seen; (seen = run.states[k].load(std::memory_order_acquire)) != built;)
              run.states[k].wait(seen, std::memory_order_acquire);
          return &run.outlines[k];
        };
        // The run's part of an equal band's curves.
        const auto inRun = [&](size_t equal) {
          const std::vector<int>& curves = drawn[equal];
          const auto first = std::lower_bound(curves.begin(), curves.end(), run.firstSlot);
          return std::span<const int>(first, std::lower_bound(first, curves.end(), run.endSlot));
        };
        // An outline a band that gave up left unbuilt is built by the first that reaches it.
        for (size_t k = band; k < run.outlines.size() && !stopped(); k += run.rows.size()) claim(k);
        if (stopped()) return;
        const std::vector<QRectF> reach = outlined ? reachOf(rows) : areas[band];
        if (reach.empty()) return;
        // The curves of the equal bands the rows lie in, merged where they are several.
        const size_t firstBand = outlined ? equalBandOf(rows.top()) : band;
        const size_t lastBand = outlined ? equalBandOf(rows.bottom()) : band;
        std::vector<int> merged;
        std::span<const int> mine = inRun(firstBand);
        for (size_t other = firstBand + 1; other <= lastBand; ++other) {
          const std::span<const int> more = inRun(other);
          std::vector<int> both;
          both.reserve(mine.size() + more.size());
          std::set_union(mine.begin(), mine.end(), more.begin(), more.end(), std::back_inserter(both));
          merged = std::move(both);
          mine = merged;
        }
        // Of those, the curves that come near the band's rows: the others (a run of curves heading
        // down from a root at the foot of a band spanning many equal ones) could only be walked over.
        std::vector<int> reaching;
        if (outlined) {
          reaching.reserve(mine.size());
          auto at = all.begin() + qsizetype(from);
          for (const int slot : mine) {
            at = std::lower_bound(at, all.begin() + qsizetype(to), slot);
            const RowSpan& span = run.spans[size_t(at - all.begin()) - from];
            if (span.bottom >= rows.top() && span.top <= rows.bottom()) reaching.push_back(slot);
          }
          mine = reaching;
        }
        painter.translate(-frame.topLeft());
        if (from == 0) painter.fillRect(frame, page);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setTransform(shown, true);
        // The band's rows in the scene, a pixel wider each way than the rows its clip lets through.
        const QRectF reachedRows =
            outlined ? painter.transform().inverted().mapRect(QRectF(rows).adjusted(0, -1, 0, 1)) : QRectF();
        const ConnectorOutlineOf shared = outlined ? outlineOf : ConnectorOutlineOf();
        // In pieces, in the same order: each curve is stroked by itself, so the pixels are those of
        // one call over them all.
        for (size_t at = 0; at < mine.size() && !stopped(); at += strokesBetweenStopChecks)
          edges.strokeConnectors(painter, visible, mine.subspan(at, std::min(strokesBetweenStopChecks, mine.size() - at)),
                                 shared, reachedRows);
        if (stopped()) return;
        if (to == all.size()) edges.paintRelations(painter, visible, reach);
      },
      // Thousands of paths to free, which the frame need not wait for.
      [&](size_t index) {
        if (!runs[index].outlines.empty()) releaseOffThread(std::move(runs[index].outlines));
      });
}

} // namespace corvane
