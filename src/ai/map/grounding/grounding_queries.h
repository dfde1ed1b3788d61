#pragma once

#include "articles/corpus/search_query.h"
#include "model/map_document.h"

#include <QList>

namespace corvane {

// The texts grounding and Find papers search by for a node: the node (weight 1), its parent
// (0.5) and every further ancestor (0.25) up to the root; empty texts are skipped without moving
// the others' weights.
QList<WeightedText> nodeGroundingQueries(const MapNode& node, const QList<MapNode>& sheetNodes);

// For a whole map: its title and each sheet's root text, weight 1 each, empty ones left out.
QList<WeightedText> mapGroundingQueries(const MapDocument& map);

} // namespace corvane
