#pragma once

#include "model/commands/database_work_queue.h"
#include "storage/store/coroutine_waiters.h"

#include <QCoroTask>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace corvane {

namespace detail {

// The result of one queued job and the coroutine waiting for it.
template <class Result>
struct QueuedJobState {
  std::conditional_t<std::is_void_v<Result>, bool, std::optional<Result>> result{};
  std::exception_ptr failure;
  bool settled = false;
  CoroutineWaiters waiters;
};

template <class Result>
QCoro::Task<Result> settledResult(std::shared_ptr<QueuedJobState<Result>> job) {
  // An idle queue ran the job before enqueue returned.
  if (!job->settled) co_await job->waiters.wait();
  if (job->failure) std::rethrow_exception(job->failure);
  if constexpr (!std::is_void_v<Result>) co_return std::move(*job->result);
}

} // namespace detail

// Runs `work` as one job of the map's work queue, so it never interleaves with the map's other
// writes, and gives its result once it settled; fails as the job failed (or as the job before it
// that made the queue drop it). The job is queued at the call, from a plain function, so its
// captures never live in a coroutine frame.
template <class Result, class Work>
QCoro::Task<Result> runQueuedJob(DatabaseWorkQueue& queue, Work work) {
  auto job = std::make_shared<detail::QueuedJobState<Result>>();
  queue.enqueue(
      [job, work = std::move(work)] {
        if constexpr (std::is_void_v<Result>)
          work();
        else
          job->result = work();
      },
      [job](DatabaseWorkQueue::Outcome, std::exception_ptr failure) {
        job->failure = std::move(failure);
        job->settled = true;
        job->waiters.wakeAll();
      });
  return detail::settledResult(std::move(job));
}

} // namespace corvane
