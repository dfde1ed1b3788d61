#pragma once

#include "analysis/engine/folder/project_file_system.h"

namespace corvane {

// A file system that holds only the empty folder "/": the default set-up, which has no project.
class EmptyFileSystem final : public ProjectFileSystem {
 public:
  QString resolve(const QString& path) const override;
  FsKind kind(const QString& path) const override;
  std::int64_t size(const QString& path) const override;
  FileBytes readBytes(const QString& path, std::int64_t limit) const override;
  std::vector<DirectoryEntry> list(const QString& path) const override;
  std::optional<std::int64_t> modifiedMs(const QString& path) const override;
  bool mayServeFileSystemRoot() const override { return true; }
};

} // namespace corvane
