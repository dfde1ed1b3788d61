#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace corvane {

enum class FsKind { file, directory, link, missing };
QString enumName(FsKind kind);

struct DirectoryEntry {
  QString name;
  FsKind kind = FsKind::missing;
};

// What one read gave: at most the limit plus one byte, so a caller sees a file that grew past the
// limit, and the real path of the file that was actually opened.
struct FileBytes {
  QByteArray bytes;
  QString openedPath;
};

// The analysis reads a project only through this, so tests can count and hold its calls and the
// default set-up can run on a folder that holds nothing. Failures throw FileSystemException.
class ProjectFileSystem {
 public:
  virtual ~ProjectFileSystem() = default;

  // The absolute path with every link resolved.
  virtual QString resolve(const QString& path) const = 0;
  // Without following a link; anything but a file, folder or link is `missing`.
  virtual FsKind kind(const QString& path) const = 0;
  virtual std::int64_t size(const QString& path) const = 0;
  // Refuses a link in the last segment and anything but a regular file, and never blocks on one.
  virtual FileBytes readBytes(const QString& path, std::int64_t limit) const = 0;
  // Entries in the platform's order, links reported as links.
  virtual std::vector<DirectoryEntry> list(const QString& path) const = 0;
  virtual std::optional<std::int64_t> modifiedMs(const QString& path) const = 0;
  // Only a file system that holds nothing may serve a sandbox over "/": over the disk that root
  // would open the whole machine.
  virtual bool mayServeFileSystemRoot() const { return false; }
};

// The machine's disk, shared by every analysis.
std::shared_ptr<const ProjectFileSystem> localFileSystem();

} // namespace corvane
