#pragma once

#include "app/log/app_error.h"
#include "storage/sql/connection.h"

#include <QMap>
#include <QStringList>

#include <exception>
#include <functional>

namespace corvane::schema {

// The store's boundary writes that the sweep uses (they stamp revisions and leave tombstones,
// which the schema layer does not know how to do).
struct SweepBoundaryWrites {
  // Writes the boundaries row again with the given member ids.
  std::function<void(const sql::SqlRow& boundaryRow, const QStringList& nodeIds)> setBoundaryNodeIds;
  // Deletes the boundary with this id.
  std::function<void(const QString& boundaryId)> deleteBoundary;
};

struct DanglingRow {
  QString table;
  qint64 rowid = 0;
  bool operator==(const DanglingRow&) const = default;
};

struct BoundaryRepair {
  QString boundaryId;
  QStringList members;
  QStringList missingMembers;
};

// A proof of the sweep that did not hold; the sweep undoes everything it did.
class SweepInvariantViolation : public AppError {
 public:
  explicit SweepInvariantViolation(QString message) : AppError(ErrorKind::Other, std::move(message)) {}
  QString typeName() const override { return QStringLiteral("SweepInvariantViolation"); }
};

// What a sweep removed, for the log line and for tests.
struct SweepOutcome {
  QList<QPair<QString, qint64>> removedCounts;  // in the order the tables first lost rows
  qint64 boundaryMembers = 0;
  // Why the sweep was given up and undone; null when it completed.
  std::exception_ptr failure;
};

QList<DanglingRow> findDanglingRows(sql::Connection& db);
QList<BoundaryRepair> findBrokenBoundaries(sql::Connection& db);

// Removes, in one transaction, every row whose parent row is gone, every broken branch of nodes
// and every boundary member naming a missing node, proving each pass by row counts. Never throws:
// a failed proof or statement undoes the whole sweep and is logged.
SweepOutcome sweepDanglingRows(sql::Connection& db, const SweepBoundaryWrites& boundaryWrites);

} // namespace corvane::schema
