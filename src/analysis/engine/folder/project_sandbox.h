#pragma once

#include "analysis/engine/folder/project_file_system.h"
#include "analysis/engine/folder/sandbox_limits.h"
#include "analysis/engine/sandbox/sandbox_violation.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace corvane {

struct ResolvedPath {
  QString relative;  // "" for the project folder itself
  QString absolute;
  FsKind kind = FsKind::missing;
};

struct ListedEntry {
  QString name;
  QString path;
  bool isFolder = false;
  bool isLink = false;
  bool operator==(const ListedEntry&) const = default;
};

struct SkippedEntry {
  QString path;
  QString reason;
  bool operator==(const SkippedEntry&) const = default;
};

struct FolderListing {
  std::vector<ListedEntry> entries;
  std::vector<SkippedEntry> skipped;
};

struct LinkCheck {
  bool leadsToNonFile = false;
  std::optional<QString> reason;
};

// A checked file's bytes, or why it may not be handed out.
struct ByteRead {
  std::optional<QString> reason;
  QByteArray bytes;
};

// Exactly one of the two is set.
struct TextRead {
  std::optional<QString> reason;
  std::optional<QString> text;
};

// The one gate of every read of a project folder: paths the model or the engine name are relative
// to the root, and nothing outside it, inside tooling folders, secret or binary is handed out.
// Refusals throw SandboxViolation. Reads are synchronous and belong on a worker; the read
// allowance is charged on the UI thread alone.
class ProjectSandbox {
 public:
  ProjectSandbox(std::shared_ptr<const ProjectFileSystem> fileSystem, QString root);

  const ProjectFileSystem& fileSystem() const { return *fileSystem_; }
  const SandboxLimits& limits() const { return sandboxLimits(); }
  const QString& root() const { return root_; }
  std::int64_t bytesCharged() const { return bytesCharged_; }
  std::int64_t readAllowance() const { return readAllowance_; }

  ResolvedPath resolve(const QString& path) const;
  FolderListing list(const QString& path) const;
  LinkCheck checkLink(const QString& path) const;
  std::optional<QString> readCheck(const ResolvedPath& resolved, std::int64_t sizeLimit) const;
  // A text file of at most the survey's size, decoded as UTF-8.
  TextRead readText(const QString& path) const;
  // The bytes of a text file of at most `limit` bytes. The read is bounded to the limit and one
  // byte more, and the rules apply again to the file the read really opened.
  ByteRead readBytes(const QString& path, std::int64_t limit) const;
  ByteRead readResolved(const ResolvedPath& file, std::int64_t limit) const;

  // Throws `budgetExhausted` and charges nothing when the bytes would pass the allowance.
  void charge(std::int64_t bytes);
  // A project of more source files than the large-project mark may read more.
  void raiseReadAllowance(int sourceFiles);

  // Why the file a read really opened may not be handed out ("outside_root", "denied", a secret
  // or binary reason); none when it may.
  std::optional<QString> openedFileRefusal(const QString& openedPath) const;

 private:

  std::shared_ptr<const ProjectFileSystem> fileSystem_;
  QString root_;
  std::int64_t bytesCharged_ = 0;
  std::int64_t readAllowance_;

  // A plain file opened without resolving its path first; none when it could not be opened as
  // one (a link, a missing path), which the caller then resolves.
  std::optional<ByteRead> readUnresolved(const QString& path, std::int64_t limit) const;
  ByteRead checkedOf(FileBytes read, std::int64_t limit) const;
};

// Resolves root: `missing` "The project folder cannot be read." when it cannot be resolved (or is
// the disk's root "/" over a file system that holds files), `wrongKind` when it is no folder.
ProjectSandbox openProjectSandbox(const QString& root, std::shared_ptr<const ProjectFileSystem> fileSystem);

} // namespace corvane
