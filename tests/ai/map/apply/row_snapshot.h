#pragma once

#include "storage/sql/connection.h"

#include <QStringList>

namespace corvane::test {

// Every row of nodes, edges and ai_contributions without the revision columns and the nodes'
// modified time, sorted: what an applied batch changed and its undo must give back.
QStringList editedRowsSnapshot(sql::Connection& db);

// The lines only one of two snapshots holds, marked "-" (only in `expected`) or "+".
QStringList snapshotDifference(const QStringList& expected, const QStringList& actual);

} // namespace corvane::test
