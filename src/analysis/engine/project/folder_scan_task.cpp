#include "analysis/engine/project/folder_scan_task.h"

#include "analysis/engine/project/worker_stop_flag.h"
#include "storage/store/run_on_worker.h"

namespace corvane {

QCoro::Task<FolderScanOutcome> scanProjectFolderOnWorker(QString folder, std::shared_ptr<const ProjectFileSystem> fileSystem,
                                                         std::shared_ptr<CancelToken> stop) {
  const std::shared_ptr<std::atomic<bool>> stopped = workerStopFlag(stop);
  QCoro::Task<FolderScanOutcome> scan = runOnWorker([folder = std::move(folder), fileSystem = std::move(fileSystem), stopped] {
    return scanProjectFolder(folder, *stopped, fileSystem);
  });
  FolderScanOutcome outcome = co_await scan;
  // A cancel that arrived after the last entry still means the caller no longer wants the answer.
  if (stop && stop->isCancelled()) co_return FolderScanCancelled{};
  co_return outcome;
}

} // namespace corvane
