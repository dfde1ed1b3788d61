#pragma once

#include "analysis/engine/folder/project_file_system.h"

namespace corvane {

class LocalFileSystem final : public ProjectFileSystem {
 public:
  QString resolve(const QString& path) const override;
  FsKind kind(const QString& path) const override;
  std::int64_t size(const QString& path) const override;
  FileBytes readBytes(const QString& path, std::int64_t limit) const override;
  std::vector<DirectoryEntry> list(const QString& path) const override;
  std::optional<std::int64_t> modifiedMs(const QString& path) const override;
};

// Milliseconds since the epoch of a file time, rounded down also before the epoch.
std::int64_t floorMilliseconds(std::int64_t seconds, std::int64_t nanoseconds);

} // namespace corvane
