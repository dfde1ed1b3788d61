/*
 * Checks whether a chosen folder can be used and resolves its real path, with the file system
 * calls handed to a worker and awaited. The check follows a link to its target, requires a
 * directory and then tries to list it, returning the first problem met or none. The texts and
 * names for the problems are plain switches over the same enumeration.
 */
#include "analysis/runs/setup/project_folder_check.h"

#include "app/log/errors.h"
#include "storage/store/run_on_worker.h"

namespace corvane {

QString enumName(RepoFolderProblem problem) {
  switch (problem) {
    case RepoFolderProblem::missing: return QStringLiteral("missing");
    case RepoFolderProblem::notADirectory: return QStringLiteral("notADirectory");
    case RepoFolderProblem::unreadable: return QStringLiteral("unreadable");
    case RepoFolderProblem::pickerFailed: return QStringLiteral("pickerFailed");
  }
  return {};
}

QString folderProblemText(RepoFolderProblem problem) {
  switch (problem) {
    case RepoFolderProblem::missing: return QStringLiteral("This folder no longer exists. Choose another one.");
    case RepoFolderProblem::notADirectory: return QStringLiteral("That is a file, not a folder. Choose a folder.");
    case RepoFolderProblem::unreadable:
      return QStringLiteral("The app is not allowed to read this folder. Check its permissions, or choose another one.");
    case RepoFolderProblem::pickerFailed: return QStringLiteral("The folder chooser could not be opened on this system.");
  }
  return {};
}

namespace {

std::optional<RepoFolderProblem> folderProblemOf(const QString& path, const ProjectFileSystem& fileSystem) {
  try {
    FsKind kind = fileSystem.kind(path);
    QString folder = path;
    if (kind == FsKind::link) {
      // A link that leads nowhere names nothing; one that leads to a folder names that folder.
      try {
        folder = fileSystem.resolve(path);
      } catch (const FileSystemException& failure) {
        // Only a target that is not found counts as missing. Other failures are thrown on to the
        // outer handler and come back as unreadable.
        if (failure.kind() == ErrorKind::PathNotFound) return RepoFolderProblem::missing;
        throw;
      }
      // The kind is asked again for the target, since the first answer was only "link"; a link to
      // a file thus ends as notADirectory.
      kind = fileSystem.kind(folder);
    }
    if (kind == FsKind::missing) return RepoFolderProblem::missing;
    if (kind != FsKind::directory) return RepoFolderProblem::notADirectory;
    // The listing itself is discarded. The call is there because a directory can exist and still
    // refuse to be read, which shows up as an exception here.
    fileSystem.list(folder);
    return std::nullopt;
  } catch (const FileSystemException&) {
    return RepoFolderProblem::unreadable;
  }
}

} // namespace

QCoro::Task<std::optional<RepoFolderProblem>> validateProjectFolder(QString path,
                                                                   std::shared_ptr<const ProjectFileSystem> fileSystem) {
  // Path and file system are moved into the lambda, so the shared pointer keeps the file system
  // alive while the work runs, even if the caller lets go of its own.
  QCoro::Task<std::optional<RepoFolderProblem>> checking =
      runOnWorker([path = std::move(path), fileSystem = std::move(fileSystem)] { return folderProblemOf(path, *fileSystem); });
  co_return co_await checking;
}

QCoro::Task<std::optional<QString>> realPathOfFolder(QString path, std::shared_ptr<const ProjectFileSystem> fileSystem) {
  QCoro::Task<std::optional<QString>> resolving = runOnWorker([path = std::move(path), fileSystem = std::move(fileSystem)] {
    try {
      // Both returns spell out the optional type, as a lambda's deduced return type must be the
      // same in each. Any failure gives none, so the caller learns no reason;
      // validateProjectFolder is the one that reports it.
      return std::optional<QString>(fileSystem->resolve(path));
    } catch (...) {
      return std::optional<QString>();
    }
  });
  co_return co_await resolving;
}

} // namespace corvane
