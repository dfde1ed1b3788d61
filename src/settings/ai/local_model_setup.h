#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace corvane {

// How a local runtime's set-up for one model ended.
enum class ModelSetupOutcome { ready, needsDownload, failed, canceled };

// Where a model download stands; completed, failed and canceled are finished.
enum class ModelDownloadStatus { queued, running, completed, failed, canceled };

// The local-runtime set-up and downloads a save may need. The local-runtime subsystem fills them;
// while `provision` is empty no model is set up and a save goes ahead without it.
struct LocalModelSetup {
  // Starts the set-up of `runtimeId` at `baseUrl` for `model` (installing, starting, checking the
  // model) and completes with its outcome; its progress sheet shows it meanwhile.
  std::function<QCoro::Task<ModelSetupOutcome>(QString runtimeId, QString baseUrl, QString model)> provision;
  // Queues a download of `model` into the runtime without waiting for it.
  std::function<void(QString baseUrl, QString model, QString runtimeId)> startDownload;
  // The download of (model, runtime), or none.
  std::function<std::optional<ModelDownloadStatus>(QString model, QString runtimeId)> download;
  // How many downloads into `runtimeId` are neither completed, failed nor canceled.
  std::function<int(QString runtimeId)> unfinishedDownloads;

  bool isFilled() const { return bool(provision); }
  bool downloadActive(const QString& model, const QString& runtimeId) const {
    if (!download) return false;
    const std::optional<ModelDownloadStatus> status = download(model, runtimeId);
    return status == ModelDownloadStatus::queued || status == ModelDownloadStatus::running;
  }
};

} // namespace corvane
