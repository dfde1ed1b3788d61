#include "model/commands/database_work_queue.h"

#include "app/log/log.h"
#include "storage/store/app_database.h"

namespace corvane {

namespace {

void logFailure(const std::exception_ptr& error) {
  Log::error(QStringLiteral("[cmd] database work failed"), {}, error);
}

void settle(const DatabaseWorkQueue::Settled& settled, DatabaseWorkQueue::Outcome outcome, std::exception_ptr error) {
  if (settled) settled(outcome, std::move(error));
}

} // namespace

void DatabaseWorkQueue::enqueue(Job job, Settled settled) {
  pending_.push_back({std::move(job), std::move(settled)});
  if (!running_) drain();
}

void DatabaseWorkQueue::drain() {
  running_ = true;
  while (!pending_.empty()) {
    Entry entry = std::move(pending_.front());
    pending_.pop_front();
    std::exception_ptr failure;
    try {
      database_.connection().inTransaction(entry.job);
    } catch (...) {
      failure = std::current_exception();
    }
    if (!failure) {
      settle(entry.settled, Outcome::done, nullptr);
      continue;
    }
    logFailure(failure);
    std::deque<Entry> dropped;
    dropped.swap(pending_);
    settle(entry.settled, Outcome::failed, failure);
    for (const Entry& behind : dropped) {
      logFailure(failure);
      settle(behind.settled, Outcome::dropped, failure);
    }
  }
  running_ = false;
}

} // namespace corvane
