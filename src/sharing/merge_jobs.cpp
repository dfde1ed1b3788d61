/*
 * Hands both merge operations to a work queue as jobs that own their plan or applied import, moved
 * in, but only borrow the database, which has to outlive them.
 */
#include "sharing/merge_jobs.h"

#include "model/commands/queued_job.h"

namespace corvane {

QCoro::Task<AppliedImport> applyMergePlan(DatabaseWorkQueue& queue, AppDatabase& database, MergePlan plan,
                                          std::optional<AppliedImport> earlier) {
  return runQueuedJob<AppliedImport>(
      queue, [&database, plan = std::move(plan), earlier = std::move(earlier)] {
        // A null pointer stands for a first import; otherwise it points into the job's own copy.
        return applyMergePlanNow(database, plan, earlier ? &*earlier : nullptr);
      });
}

QCoro::Task<RevertOutcome> revertShareImport(DatabaseWorkQueue& queue, AppDatabase& database, AppliedImport applied) {
  return runQueuedJob<RevertOutcome>(
      queue, [&database, applied = std::move(applied)] { return revertShareImportNow(database, applied); });
}

} // namespace corvane
