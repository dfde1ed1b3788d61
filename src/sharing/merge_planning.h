#pragma once

#include "sharing/merge_plan.h"

#include <QCoroTask>

namespace corvane {

class AppDatabase;

// The local copy of the transfer's map, found by its origin id (or by id when it has none): its
// rows of the synced tables, its deletion records, its vector and when the sender was last synced.
LocalShareState readLocalShareState(AppDatabase& database, const ShareTransfer& transfer);

// The plan of merging `transfer` into its local copy; `transfer` must outlive the task. Writes
// nothing; database failures pass through.
QCoro::Task<MergePlan> planShareMerge(AppDatabase& database, const ShareTransfer& transfer);

} // namespace corvane
