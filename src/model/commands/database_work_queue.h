#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QString>

#include <deque>
#include <exception>
#include <functional>
#include <optional>

namespace corvane::sql {
class Connection;
}

namespace corvane {

class AppDatabase;

// Orders the database writes of one map: jobs run one after another, first in first out, each in
// one transaction. A job enqueued while another runs (from a change notification, say) waits for
// it. When a job fails, its transaction rolls back and the jobs waiting behind it are dropped
// with the same error: they were built on the state the failed job should have left.
//
// A background job does its statements on the database's background connection, so this thread
// goes on while it writes and syncs; it is settled here once it ended. A plain job enqueued while
// background jobs are under way first waits for them and settles them, so it still runs before
// enqueue returns, on the state they left. Only when this thread's connection holds a lock (the
// call comes from inside a transaction, where the background write could never finish) does it
// queue behind them instead.
//
// After each job that ran here, a log grown long is written into the database file on another
// thread (DatabaseInstance::checkpointLogWhenLong), so no commit the screen waits for does it.
class DatabaseWorkQueue {
 public:
  enum class Outcome { done, failed, dropped };
  using Job = std::function<void()>;
  // The part of a background job that runs on the background connection, inside its transaction.
  using BackgroundWork = std::function<void(sql::Connection&)>;
  // Called on this thread when the job's turn comes: the work to run, or none to skip the job.
  using BackgroundJob = std::function<BackgroundWork()>;
  // Called once per job after it ran, failed or was dropped; the error is null when done.
  using Settled = std::function<void(Outcome, std::exception_ptr)>;
  // What this thread does while a job's commit runs aside (sql::Connection::commitAside): `reload`
  // once the job's writes are reported, before they are committed, and `alongside` while the
  // engine commits them. When the job left writes deferred to the commit, `readAhead` runs in the
  // reload's place and the reload runs alongside, first: a reload before the commit would wait
  // for those writes. None learns whether the commit will stand; `settled` does, after them.
  struct CommitAside {
    Job reload;
    Job alongside;
    Job readAhead;
  };

  explicit DatabaseWorkQueue(AppDatabase& database);
  // Waits for a background job under way; jobs still waiting are dropped unsettled.
  ~DatabaseWorkQueue();
  DatabaseWorkQueue(const DatabaseWorkQueue&) = delete;
  DatabaseWorkQueue& operator=(const DatabaseWorkQueue&) = delete;

  // Runs the job at once when the queue is idle (returning after it settled), else after the
  // jobs before it.
  void enqueue(Job job, Settled settled = {});
  // The same, committing aside when no other job waits behind it once it ran (one that does
  // commits as a plain job, since the jobs after it would wait for its commit anyway).
  void enqueue(Job job, Settled settled, CommitAside aside);
  // Queues a background job in order with the others; `settled` is called on this thread later.
  void enqueueInBackground(BackgroundJob job, Settled settled = {});
  // Whether a job enqueued now runs before enqueue returns.
  bool isIdle() const;

 private:
  struct Entry {
    Job job;
    BackgroundJob background;
    Settled settled;
    std::optional<CommitAside> aside;
  };
  struct InBackground {
    QFuture<std::exception_ptr> ended;
    Settled settled;
  };

  void enqueueEntry(Entry entry);
  void drain();
  void runHere(Entry entry);
  void startInBackground(Entry entry);
  void backgroundEnded();
  void settleInBackground();
  void fail(const Settled& settled, const std::exception_ptr& failure);
  bool mayWaitForBackground() const;
  void finishBackgroundJobs();

  AppDatabase& database_;
  std::deque<Entry> pending_;
  bool running_ = false;
  std::optional<InBackground> inBackground_;
  // While set, each background job started is waited for at once: a plain job is waiting.
  bool finishing_ = false;
  // Hears the end of the background job under way on this thread; watching the next job's future
  // discards what the last one still had to say.
  QFutureWatcher<std::exception_ptr> watcher_;
};

} // namespace corvane
