#pragma once

#include "analysis/engine/folder/folder_scan.h"
#include "platform/cancel_token.h"

#include <QCoroTask>

#include <memory>

namespace corvane {

// The set-up dialog's scan of a chosen folder, walked on a worker so that the dialog stays live.
// Cancelling `stop` ends the walk at its next entry with FolderScanCancelled. Await on the UI thread.
QCoro::Task<FolderScanOutcome> scanProjectFolderOnWorker(QString folder, std::shared_ptr<const ProjectFileSystem> fileSystem,
                                                         std::shared_ptr<CancelToken> stop);

} // namespace corvane
