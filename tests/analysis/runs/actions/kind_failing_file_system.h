#pragma once

#include "analysis/engine/folder/local_file_system.h"
#include "analysis/engine/folder/project_file_system.h"

#include <memory>
#include <stdexcept>

namespace corvane::test {

// A file system whose question for a path's kind fails, the rest as the disk answers.
class KindFailingFileSystem final : public ProjectFileSystem {
 public:
  QString resolve(const QString& path) const override { return disk_->resolve(path); }
  FsKind kind(const QString&) const override { throw std::runtime_error("the disk did not answer"); }
  std::int64_t size(const QString& path) const override { return disk_->size(path); }
  FileBytes readBytes(const QString& path, std::int64_t limit) const override { return disk_->readBytes(path, limit); }
  std::vector<DirectoryEntry> list(const QString& path) const override { return disk_->list(path); }
  std::optional<std::int64_t> modifiedMs(const QString& path) const override { return disk_->modifiedMs(path); }

 private:
  std::shared_ptr<const ProjectFileSystem> disk_ = localFileSystem();
};

} // namespace corvane::test
