#pragma once

#include "analysis/engine/hashes/field_hashes.h"
#include "model/map_node.h"

#include <QList>
#include <QSet>
#include <QString>

namespace corvane {

class AppDatabase;

// The ids of those nodes the user has made their own, which neither a revert nor a carry-on may
// take: a node with an attribute of the user's, a link, an icon or tag beyond what its analysis
// role gives, an image, a task, a cloud, a place in a boundary, a chat message, or a relation
// the run did not write (`runEdgeIds`).
QSet<QString> nodesTouchedByUser(AppDatabase& database, const QList<MapNode>& nodes, const QSet<QString>& runEdgeIds);

// Whether the node's text, detail or note no longer holds what the analysis wrote. A missing t
// or d hash counts as an edit; a missing n hash (hashes from before notes were hashed) asks only
// that the note is still empty.
bool analysisFieldsEdited(const FieldHashes& hashes, const MapNode& node);

} // namespace corvane
