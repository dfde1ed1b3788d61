#pragma once

#include "storage/sql/sql_value.h"

#include <QList>
#include <QSet>
#include <QString>

namespace corvane {

// A boundary that named removed nodes: its row before the removal and the ids it lost.
struct RemovedBoundaryMembers {
  sql::SqlRow row;
  QSet<QString> removedNodeIds;

  bool operator==(const RemovedBoundaryMembers&) const = default;
};

// Everything one node or branch removal deleted, kept by the command for its undo. Rows are
// column-name to value maps exactly as stored, revision stamps and extension data included.
struct RemovedBranchRows {
  // The node's own row first, then its descendants, parents before children.
  QList<sql::SqlRow> nodes;
  // Every edge touching a removed node, once.
  QList<sql::SqlRow> edges;
  QList<sql::SqlRow> nodeChatMessages;
  QList<sql::SqlRow> aiContributions;
  QList<RemovedBoundaryMembers> boundaries;

  bool isEmpty() const {
    return nodes.isEmpty() && edges.isEmpty() && nodeChatMessages.isEmpty() && aiContributions.isEmpty() &&
           boundaries.isEmpty();
  }
};

} // namespace corvane
