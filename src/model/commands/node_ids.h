/*
 * Gathers node ids into a set, so duplicates collapse and order is lost.
 */
#pragma once

#include "model/map_node.h"

#include <QSet>

namespace corvane {

inline QSet<QString> idsOf(const QList<MapNode>& nodes) {
  QSet<QString> ids;
  for (const MapNode& node : nodes) ids.insert(node.id);
  return ids;
}

} // namespace corvane
