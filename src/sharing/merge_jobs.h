#pragma once

#include "sharing/merge_apply.h"

#include <QCoroTask>

#include <optional>

namespace corvane {

class AppDatabase;
class DatabaseWorkQueue;

// `applyMergePlanNow` as one job of the map's work queue, so it never interleaves with the map's
// other writes (for a new map, any queue: nothing else writes it yet). The job is queued at the
// call; the task gives its result once it settled, or fails as the job failed.
QCoro::Task<AppliedImport> applyMergePlan(DatabaseWorkQueue& queue, AppDatabase& database, MergePlan plan,
                                          std::optional<AppliedImport> earlier = std::nullopt);

// `revertShareImportNow` as one job of the map's work queue.
QCoro::Task<RevertOutcome> revertShareImport(DatabaseWorkQueue& queue, AppDatabase& database, AppliedImport applied);

} // namespace corvane
