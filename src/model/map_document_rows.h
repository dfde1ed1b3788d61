/*
 * Groups one map row with the row lists of its sheets, nodes, edges, boundaries and named styles.
 */
#pragma once

#include "model/map_document.h"
#include "storage/schema/row_records.h"

#include <QList>

namespace corvane {

struct MapDocumentRows {
  schema::DbMap map;
  QList<schema::DbSheet> sheets;
  QList<schema::DbNode> nodes;
  QList<schema::DbEdge> edges;
  QList<schema::DbBoundary> boundaries;
  QList<schema::DbNamedStyle> namedStyles;
};

} // namespace corvane
