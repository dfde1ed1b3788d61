#include "sharing/merge_jobs.h"

#include "model/commands/database_work_queue.h"
#include "storage/store/coroutine_waiters.h"

#include <memory>

namespace corvane {
namespace {

// The result of one queued job and the coroutine waiting for it.
template <class Result>
struct QueuedJob {
  std::optional<Result> result;
  std::exception_ptr failure;
  bool settled = false;
  CoroutineWaiters waiters;
};

// Queues the job at once; a plain function, so the job's captures never live in a coroutine frame.
template <class Result, class Work>
std::shared_ptr<QueuedJob<Result>> enqueueJob(DatabaseWorkQueue& queue, Work work) {
  auto job = std::make_shared<QueuedJob<Result>>();
  queue.enqueue([job, work = std::move(work)] { job->result = work(); },
                [job](DatabaseWorkQueue::Outcome, std::exception_ptr failure) {
                  job->failure = std::move(failure);
                  job->settled = true;
                  job->waiters.wakeAll();
                });
  return job;
}

template <class Result>
QCoro::Task<Result> settledResult(std::shared_ptr<QueuedJob<Result>> job) {
  // An idle queue ran the job before enqueue returned.
  if (!job->settled) co_await job->waiters.wait();
  if (job->failure) std::rethrow_exception(job->failure);
  co_return std::move(*job->result);
}

} // namespace

QCoro::Task<AppliedImport> applyMergePlan(DatabaseWorkQueue& queue, AppDatabase& database, MergePlan plan,
                                          std::optional<AppliedImport> earlier) {
  return settledResult(enqueueJob<AppliedImport>(
      queue, [&database, plan = std::move(plan), earlier = std::move(earlier)] {
        return applyMergePlanNow(database, plan, earlier ? &*earlier : nullptr);
      }));
}

QCoro::Task<RevertOutcome> revertShareImport(DatabaseWorkQueue& queue, AppDatabase& database, AppliedImport applied) {
  return settledResult(enqueueJob<RevertOutcome>(
      queue, [&database, applied = std::move(applied)] { return revertShareImportNow(database, applied); }));
}

} // namespace corvane
