#include "model/commands/database_work_queue.h"

#include "app/log/log.h"
#include "model/commands/step_refusal.h"
#include "storage/sql/connection.h"
#include "storage/store/app_database.h"
#include "storage/store/session/database_instance.h"

namespace corvane {

namespace {

void logFailure(const std::exception_ptr& error) {
  // A refusal is a step declining to run on a map that no longer allows it, not a fault.
  if (stepRefusalText(error)) {
    Log::debug(QStringLiteral("[cmd] step refused"));
    return;
  }
  Log::error(QStringLiteral("[cmd] database work failed"), {}, error);
}

// A callback run around a commit aside: its failure is logged and the commit goes on.
void runAroundCommit(const DatabaseWorkQueue::Job& work) {
  if (!work) return;
  try {
    work();
  } catch (...) {
    Log::warn(QStringLiteral("[cmd] work beside a commit failed"), {ErrorLogField(QStringLiteral("err"), std::current_exception())});
  }
}

void settle(const DatabaseWorkQueue::Settled& settled, DatabaseWorkQueue::Outcome outcome, std::exception_ptr error) {
  if (settled) settled(outcome, std::move(error));
}

} // namespace

DatabaseWorkQueue::DatabaseWorkQueue(AppDatabase& database) : database_(database) {
  QObject::connect(&watcher_, &QFutureWatcherBase::finished, [this] { backgroundEnded(); });
}

DatabaseWorkQueue::~DatabaseWorkQueue() {
  if (inBackground_) inBackground_->ended.waitForFinished();
}

void DatabaseWorkQueue::enqueue(Job job, Settled settled) { enqueueEntry({std::move(job), {}, std::move(settled), {}}); }

void DatabaseWorkQueue::enqueue(Job job, Settled settled, CommitAside aside) {
  enqueueEntry({std::move(job), {}, std::move(settled), std::move(aside)});
}

void DatabaseWorkQueue::enqueueEntry(Entry entry) {
  if (!running_ && inBackground_ && mayWaitForBackground()) finishBackgroundJobs();
  pending_.push_back(std::move(entry));
  if (!running_ && !inBackground_) drain();
}

void DatabaseWorkQueue::enqueueInBackground(BackgroundJob job, Settled settled) {
  pending_.push_back({{}, std::move(job), std::move(settled), {}});
  if (!running_ && !inBackground_) drain();
}

bool DatabaseWorkQueue::isIdle() const { return !running_ && (!inBackground_ || mayWaitForBackground()); }

bool DatabaseWorkQueue::mayWaitForBackground() const {
  // The background write needs the file's write lock, which this thread's connection would keep
  // until the caller, blocked here, went on. In write-ahead-log mode only a transaction here keeps
  // it; a read part way through its rows does not, but is counted too: the job then queues behind
  // the background work instead, which is safe either way.
  return !database_.instance().isOpen() || !database_.connection().holdsLock();
}

void DatabaseWorkQueue::drain() {
  running_ = true;
  while (!pending_.empty() && !inBackground_) {
    Entry entry = std::move(pending_.front());
    pending_.pop_front();
    if (!entry.background) {
      runHere(std::move(entry));
      continue;
    }
    startInBackground(std::move(entry));
    if (inBackground_ && finishing_) {
      inBackground_->ended.waitForFinished();
      settleInBackground();
    }
  }
  running_ = false;
}

void DatabaseWorkQueue::runHere(Entry entry) {
  std::exception_ptr failure;
  sql::Connection& connection = database_.connection();
  try {
    if (entry.aside) {
      connection.begin();
      try {
        entry.job();
        // A job the job queued waits behind it anyway: this one commits as a plain one.
        if (!pending_.empty()) connection.commit();
      } catch (...) {
        connection.rollback();
        throw;
      }
      if (pending_.empty()) {
        const bool writesAside = connection.hasDeferredWrites();
        connection.commitAside([&] { runAroundCommit(writesAside ? entry.aside->readAhead : entry.aside->reload); },
                               [&] {
                                 if (writesAside) runAroundCommit(entry.aside->reload);
                                 runAroundCommit(entry.aside->alongside);
                               });
      }
    } else {
      connection.inTransaction(entry.job);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // The commit left the log's checkpoint to another thread (see DatabaseInstance).
  database_.instance().checkpointLogWhenLong();
  if (failure) {
    fail(entry.settled, failure);
  } else {
    settle(entry.settled, Outcome::done, nullptr);
  }
}

void DatabaseWorkQueue::startInBackground(Entry entry) {
  QFuture<std::exception_ptr> ended;
  try {
    BackgroundWork work = entry.background();
    if (!work) {
      settle(entry.settled, Outcome::done, nullptr);
      return;
    }
    ended = database_.instance().runInBackground(std::move(work));
  } catch (...) {
    fail(entry.settled, std::current_exception());
    return;
  }
  inBackground_ = InBackground{ended, std::move(entry.settled)};
  watcher_.setFuture(ended);
}

void DatabaseWorkQueue::backgroundEnded() {
  // A plain job may have waited for this one and settled it already.
  if (!inBackground_) return;
  settleInBackground();
  if (!running_) drain();
}

void DatabaseWorkQueue::settleInBackground() {
  const std::exception_ptr failure = inBackground_->ended.result();
  const Settled settled = std::move(inBackground_->settled);
  inBackground_.reset();
  if (failure) {
    fail(settled, failure);
  } else {
    settle(settled, Outcome::done, nullptr);
  }
}

void DatabaseWorkQueue::finishBackgroundJobs() {
  finishing_ = true;
  inBackground_->ended.waitForFinished();
  settleInBackground();
  drain();
  finishing_ = false;
}

void DatabaseWorkQueue::fail(const Settled& settled, const std::exception_ptr& failure) {
  logFailure(failure);
  std::deque<Entry> dropped;
  dropped.swap(pending_);
  settle(settled, Outcome::failed, failure);
  for (const Entry& behind : dropped) {
    logFailure(failure);
    settle(behind.settled, Outcome::dropped, failure);
  }
}

} // namespace corvane
