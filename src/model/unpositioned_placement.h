#pragma once

#include "model/map_document.h"
#include "model/node_measurer.h"
#include "model/sheet_relayout.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace corvane {

// Copies of the nodes (other than the root) that lacked a position, placed relative to the root
// by the whole-sheet layout; nodes below a floating node and nodes the layout cannot reach are
// left out. Empty when nothing needs a place or the root gets no point.
// With `earlier` the sheet is laid out again from that run where it serves (the same places).
QList<MapNode> placeUnpositionedNodes(const QList<MapNode>& nodes, const QString& rootId, NodeMeasurer& measurer,
                                      const EarlierLayout* earlier = nullptr);

// Every sheet's unplaced nodes placed; the same document when nothing was placed.
MapDocument placeUnpositionedDocumentNodes(const MapDocument& document, NodeMeasurer& measurer);

// New places for the nodes in `ids` (in their previous top-to-bottom order) while every other
// node keeps its stored position. A node that gets no place of its own (it hangs below a
// collapsed or floating node) moves with its nearest re-placed ancestor. With `earlier` the sheet
// is laid out again from that run where it serves (the same places), else in full.
QHash<QString, MapNode> layoutMovedSubtree(const QList<MapNode>& nodes, const QList<QString>& ids,
                                           const QString& rootId, NodeMeasurer& measurer,
                                           const EarlierLayout* earlier = nullptr);

// A stored point as a node holds it, either coordinate possibly missing.
struct StoredPoint {
  std::optional<double> x;
  std::optional<double> y;
};

// The points `layoutMovedSubtree` gives the nodes in `ids`, by id, without copies of the nodes;
// on a sheet of distinct ids none for a node it leaves as it was. `tree` is the tree of `nodes`
// around `rootId` where the caller has it already: built afresh it is a table of every id.
QHash<QString, StoredPoint> layoutMovedPlaces(const QList<MapNode>& nodes, const QList<QString>& ids, const QString& rootId,
                                              NodeMeasurer& measurer, const EarlierLayout* earlier = nullptr,
                                              const SheetTree* tree = nullptr);

} // namespace corvane
