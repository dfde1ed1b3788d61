#pragma once

#include "analysis/engine/folder/project_file_system.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace corvane {

// Why the folder field does not accept a folder.
enum class RepoFolderProblem { missing, notADirectory, unreadable, pickerFailed };
QString enumName(RepoFolderProblem problem);

// The field's line under the path for a problem.
QString folderProblemText(RepoFolderProblem problem);

// Whether `path` can be analysed: it names a folder (a link to a folder counts as one) whose
// listing can be read; an empty folder passes. A file-system failure reads as `unreadable`;
// any other failure reaches the caller. Asks the disk on a worker, so that a slow or hung disk
// never freezes the dialog; await on the UI thread.
QCoro::Task<std::optional<RepoFolderProblem>> validateProjectFolder(QString path,
                                                                   std::shared_ptr<const ProjectFileSystem> fileSystem);

// The folder's real path (every link followed), asked on a worker; none when it cannot be resolved.
QCoro::Task<std::optional<QString>> realPathOfFolder(QString path, std::shared_ptr<const ProjectFileSystem> fileSystem);

} // namespace corvane
