/*
 * Counts the calls before passing them on and makes byte reads go through a gate that a test
 * closes and opens. The counters are atomics; `holding_` and `waiting_` are guarded by `mutex_`,
 * and held readers and the waiting test both sleep on `changed_`.
 */
#include "counting_file_system.h"

namespace corvane::testing {

QString CountingFileSystem::resolve(const QString& path) const {
  count();
  return inner_->resolve(path);
}

FsKind CountingFileSystem::kind(const QString& path) const {
  count();
  return inner_->kind(path);
}

std::int64_t CountingFileSystem::size(const QString& path) const {
  count();
  return inner_->size(path);
}

FileBytes CountingFileSystem::readBytes(const QString& path, std::int64_t limit) const {
  count();
  ++reads_;
  std::int64_t largest = largestRead_;
  // A failed exchange reloads `largest`, so the loop ends once this value is stored or another
  // thread has stored one at least as large.
  while (limit + 1 > largest && !largestRead_.compare_exchange_weak(largest, limit + 1)) {}
  {
    std::unique_lock lock(mutex_);
    ++waiting_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !holding_; });
    --waiting_;
  }
  if (beforeRead_) beforeRead_();
  return inner_->readBytes(path, limit);
}

std::vector<DirectoryEntry> CountingFileSystem::list(const QString& path) const {
  count();
  ++lists_;
  return inner_->list(path);
}

std::optional<std::int64_t> CountingFileSystem::modifiedMs(const QString& path) const {
  count();
  return inner_->modifiedMs(path);
}

void CountingFileSystem::holdReads() {
  std::lock_guard lock(mutex_);
  holding_ = true;
}

void CountingFileSystem::releaseReads() {
  std::lock_guard lock(mutex_);
  holding_ = false;
  changed_.notify_all();
}

void CountingFileSystem::waitForHeldRead() const {
  std::unique_lock lock(mutex_);
  // `holding_` is tested as well because a released reader leaves `waiting_` above zero until it
  // wakes.
  changed_.wait(lock, [this] { return holding_ && waiting_ > 0; });
}

} // namespace corvane::testing
