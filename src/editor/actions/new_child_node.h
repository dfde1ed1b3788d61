#pragma once

#include "model/map_node.h"

#include <QDateTime>

namespace corvane {

// The node that "Add child" inserts under `parent`: a fresh UUID, the parent's map and sheet, the
// entered text trimmed ("New node" when blank), the default style, not placed yet, and nothing else
// filled in.
MapNode newChildNode(const MapNode& parent, const QString& enteredText,
                     const QDateTime& now = QDateTime::currentDateTimeUtc());

} // namespace corvane
