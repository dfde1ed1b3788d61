#pragma once

#include "model/layout_run.h"
#include "model/sheet_layout.h"

#include <QPointF>
#include <QSet>
#include <QSizeF>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace corvane {

// The tables a whole-sheet layout run ends with, by index into the node list it laid out: what
// laying the same sheet out again after an edit takes over for the nodes the edit left alone.
struct KeptLayoutRun {
  std::vector<std::optional<QSizeF>> sizes;
  std::vector<double> subtreeHeights;
  // Before the shift into the margin.
  std::vector<std::optional<QPointF>> positions;
  std::vector<std::pair<double, double>> subtreeSpans;
  // What each node read as its stored centre.
  StoredPositions stored;
  std::vector<int> parents;
  // Each node's children in list order, and its facts: a relayout reads again only the nodes the
  // edit reached.
  std::vector<std::vector<int>> children;
  std::vector<NodeFacts> facts;
  QSet<QString> analysed;
  int root = -1;
  QPointF shift;
};

// The tables of a run that has placed its sheet over `stored` and shifts it into the margin by
// `shift` (as `MarginFit` gives it over the run's places), taken out of it.
KeptLayoutRun keptTablesOf(LayoutRun&& run, StoredPositions stored, QPointF shift);

// `layoutSheet` of the tree, which also leaves in `kept` the run's tables when it placed nodes
// beside their parents over the whole sheet (none where stored points alone, or a few free
// branches below them, placed it: there an edit's own arithmetic is cheaper still).
SheetLayout layoutSheet(const SheetTree& tree, NodeMeasurer& measurer, std::optional<KeptLayoutRun>& kept);

// How a sheet's node list changed since it was laid out.
struct SheetEdit {
  const QList<MapNode>& nodesBefore;
  // Per node now, its index in `nodesBefore` (-1: added). Those that stay keep their order.
  const std::vector<int>& earlierSlots;
  // Ascending, the nodes now that were added or differ from what they were.
  const std::vector<int>& edited;
  // The indexes in `nodesBefore` of the nodes gone.
  const std::vector<qsizetype>& removed;
};

// What a relayout's layout replaced of the layout handed in to it, which it mostly patched where
// it stands: a fresh table of every place costs more than the edit, even where the shift into the
// margin changed.
struct ReplacedPlaces {
  // Zero, or how far the shift into the margin moved where moving every node by it leaves fewer
  // to name: every place the patch did not set or drop was moved by it (each is then exactly the
  // new layout's place).
  QPointF shiftedBy;
  // Per node now whose place the patch set or dropped, ascending, the place the layout handed in
  // had for it (none: it had none), and the places of the nodes gone, with its extent.
  std::vector<std::pair<int, std::optional<QPointF>>> changed;
  std::vector<std::pair<QString, QPointF>> removed;
  QSizeF extent;
  qsizetype placedBeside = 0;
  // Where the nodes to name are most of the places now or more (a fold or an unfold of most of the
  // sheet), the layout handed in, whole: the new one was then made afresh, and `changed` and
  // `removed` are empty.
  std::optional<SheetLayout> whole;

  // The place the layout handed in had for node `index` now, where the patch changed it; null
  // where the patch left it as it was, or moved it by `shiftedBy` (or `whole` holds every place).
  const std::optional<QPointF>* changedAt(int index) const;
  // The layout handed in, from `layout`, the one that replaced it, over `nodes`, the list now;
  // `runBefore` laid out `nodesBefore` into the layout handed in (a place moved by `shiftedBy`
  // is not moved back exactly, so where it is not zero every place is read from that run).
  SheetLayout restoredFrom(const SheetLayout& layout, const QList<MapNode>& nodes, const KeptLayoutRun& runBefore,
                           const QList<MapNode>& nodesBefore) const;
};

struct SheetRelayout {
  SheetLayout layout;
  KeptLayoutRun kept;
  // The nodes now, other than the edited ones, that came, went or moved other than by
  // `replaced.shiftedBy`: each node that keeps a place and is not named stands exactly where it
  // stood plus that.
  std::vector<int> moved;
  ReplacedPlaces replaced;
};

// The most nodes of a sheet of `placedCount` places an edit may move and still be patched rather
// than the sheet rebuilt: about three quarters (a root's side column is centred on the root, so an
// edit deep in a tree moves much of that side, and at 50,000 nodes a delete there moves more than
// half the sheet). Past it a caller rebuilds and keeps the layout handed in for the way back, so
// the relayout then makes its table afresh and hands that layout back whole.
inline qsizetype mostMovedToPatch(qsizetype placedCount) { return placedCount * 3 / 4; }

// Places the sheet exactly where `layoutSheet` places it, from the run that laid out the list
// before the edit (`before`, with `layoutBefore` its result): only the branches of the edited
// nodes are laid out again up their ancestors, with the siblings those push; a subtree that stands
// where it stood and holds no edit keeps every place. `layoutBefore` (the layout `before` laid
// out: each place its point plus its shift into the margin) is taken over and patched, so a caller
// that hands its own over (moved) spares a copy of every place. None where the kept run cannot serve (ids that repeat, the root another
// node); `layoutBefore` is then handed back in `unused`.
std::optional<SheetRelayout> relayoutSheet(const SheetTree& tree, const KeptLayoutRun& before,
                                           SheetLayout layoutBefore, const SheetEdit& edit,
                                           NodeMeasurer& measurer, SheetLayout* unused = nullptr);

// The whole-sheet run that laid out an earlier version of a list in list order with every point
// as stored (`run`), and how the list changed since (`edit`).
struct EarlierLayout {
  const KeptLayoutRun& run;
  SheetEdit edit;
};

// `layoutSheet` of the tree read as `reading` reads it, from a run that laid out the list before
// the edit in list order with every point as stored: a node `reading` reads as unplaced counts
// as one whose point was cleared, and a node whose children a top-to-bottom reading takes in
// another order than the list as one the edit reached. None where the kept run cannot serve, or
// where that reading would take the floating nodes in another order than the list.
std::optional<SheetLayout> relayoutReading(const SheetTree& tree, const KeptLayoutRun& before, const SheetEdit& edit,
                                           NodeMeasurer& measurer, LayoutReading reading);

} // namespace corvane
