#pragma once

#include <QString>

#include <deque>
#include <exception>
#include <functional>

namespace corvane {

class AppDatabase;

// Orders the database writes of one map: jobs run one after another, first in first out, each in
// one transaction. A job enqueued while another runs (from a change notification, say) waits for
// it. When a job fails, its transaction rolls back and the jobs waiting behind it are dropped
// with the same error: they were built on the state the failed job should have left.
class DatabaseWorkQueue {
 public:
  enum class Outcome { done, failed, dropped };
  using Job = std::function<void()>;
  // Called once per job after it ran, failed or was dropped; the error is null when done.
  using Settled = std::function<void(Outcome, std::exception_ptr)>;

  explicit DatabaseWorkQueue(AppDatabase& database) : database_(database) {}
  DatabaseWorkQueue(const DatabaseWorkQueue&) = delete;
  DatabaseWorkQueue& operator=(const DatabaseWorkQueue&) = delete;

  // Runs the job at once when the queue is idle (returning after it settled), else after the
  // jobs before it.
  void enqueue(Job job, Settled settled = {});
  bool isIdle() const { return !running_; }

 private:
  struct Entry {
    Job job;
    Settled settled;
  };

  void drain();

  AppDatabase& database_;
  std::deque<Entry> pending_;
  bool running_ = false;
};

} // namespace corvane
