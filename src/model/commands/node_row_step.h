#pragma once

#include "storage/store/app_database.h"

namespace corvane {

// A command whose execute and undo each write one node row through AppDatabase::updateNode and
// nothing else. A batch writes a run of such steps at once (AppDatabase::updateNodesInTurn),
// each row stamped as its own step would have stamped it.
class NodeRowStep {
 public:
  virtual ~NodeRowStep() = default;

  virtual AppDatabase& database() const = 0;
  virtual const QString& mapId() const = 0;
  // What execute writes, or undo with `undoing`.
  virtual NodeRowUpdate rowUpdate(bool undoing) const = 0;
  // That update was written, with `modifiedAt`, by a batch in the step's place.
  virtual void rowWritten(bool undoing, const QDateTime& modifiedAt) = 0;
};

} // namespace corvane
