#pragma once

#include "analysis/engine/folder/project_file_system.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace corvane::testing {

// Passes every call to another file system, counting them, and can hold reads until released,
// so a test sees whether a path reached the disk and what waits while a read is slow.
class CountingFileSystem final : public ProjectFileSystem {
 public:
  explicit CountingFileSystem(std::shared_ptr<const ProjectFileSystem> inner) : inner_(std::move(inner)) {}

  QString resolve(const QString& path) const override;
  FsKind kind(const QString& path) const override;
  std::int64_t size(const QString& path) const override;
  FileBytes readBytes(const QString& path, std::int64_t limit) const override;
  std::vector<DirectoryEntry> list(const QString& path) const override;
  std::optional<std::int64_t> modifiedMs(const QString& path) const override;
  bool mayServeFileSystemRoot() const override { return inner_->mayServeFileSystemRoot(); }

  int calls() const { return calls_; }
  int reads() const { return reads_; }
  int lists() const { return lists_; }
  // The most bytes any one read asked for (its limit plus one).
  std::int64_t largestRead() const { return largestRead_; }

  // Runs inside the next reads, after the caller has checked the path: lets a test change the
  // disk in the window between check and read.
  void setBeforeRead(std::function<void()> hook) { beforeRead_ = std::move(hook); }

  void holdReads();
  void releaseReads();
  // Blocks until a read is waiting to be released.
  void waitForHeldRead() const;

 private:
  void count() const { ++calls_; }

  std::shared_ptr<const ProjectFileSystem> inner_;
  std::function<void()> beforeRead_;
  mutable std::atomic<int> calls_{0};
  mutable std::atomic<int> reads_{0};
  mutable std::atomic<int> lists_{0};
  mutable std::atomic<std::int64_t> largestRead_{0};
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool holding_ = false;
  mutable int waiting_ = 0;
};

} // namespace corvane::testing
