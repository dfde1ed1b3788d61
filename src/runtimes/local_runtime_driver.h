#pragma once

#include "platform/cancel_token.h"

#include <QCoroAsyncGenerator>
#include <QCoroTask>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace corvane::runtimes {

// One event of a model download.
struct DownloadProgress {
  QString step;  // the runtime's own status line; may be empty
  std::optional<qint64> bytesDone;
  std::optional<qint64> bytesTotal;
  QString digest;
  QString error;         // set when the download failed
  QString progressText;  // "1.2 GB / 4.5 GB", "42.5%"
  bool finished = false;
  bool stalled = false;
  bool operator==(const DownloadProgress&) const = default;
};

// A transfer the runtime runs by itself, found from its partial file.
struct ActiveDownload {
  QString modelId;
  qint64 bytesOnDisk = 0;
  QDateTime lastChange;
  QString partialPath;
};

struct PartialClearResult {
  QStringList removed;
  QStringList left;
  bool supported = false;  // whether the runtime can drop one model's partial data
};

// What the application asks a local runtime. Drivers hold nothing per endpoint: every operation
// takes the base URL as configured. No operation throws, except that a download's failures
// travel in its stream; a refused or failed operation gives its "nothing" value.
class LocalRuntimeDriver {
 public:
  virtual ~LocalRuntimeDriver() = default;

  // A cancelled status question closes its request and gives the "nothing" value.
  virtual QCoro::Task<bool> isReachable(QString endpoint, std::shared_ptr<CancelToken> cancel = nullptr) = 0;
  virtual QCoro::Task<QMap<QString, qint64>> modelSizes(QString endpoint, std::shared_ptr<CancelToken> cancel = nullptr) = 0;
  virtual QCoro::Task<bool> isModelInstalled(QString endpoint, QString model, std::shared_ptr<CancelToken> cancel = nullptr) = 0;
  virtual QCoro::AsyncGenerator<DownloadProgress> downloadModel(QString endpoint, QString model,
                                                                std::shared_ptr<CancelToken> cancel) = 0;
  virtual QCoro::Task<QList<ActiveDownload>> activeDownloads(QString endpoint) = 0;
  virtual QCoro::Task<QStringList> residentModels(QString endpoint, std::shared_ptr<CancelToken> cancel = nullptr) = 0;
  // True when the model was freed. The handle closes the request when the caller gives up.
  virtual QCoro::Task<bool> unloadModel(QString endpoint, QString model, std::shared_ptr<CancelToken> cancel = nullptr) = 0;
  // The download manager's report of what it found; drivers keep nothing of it.
  virtual void noteReachability(const QString& endpoint, bool reachable) {
    Q_UNUSED(endpoint);
    Q_UNUSED(reachable);
  }
  virtual QCoro::Task<PartialClearResult> removePartialDownload(QString endpoint, QString model) = 0;
  virtual bool supportsDownloads(const QString& endpoint) const = 0;
};

// The drivers of the application, owned by its composition root: each made once, on first use.
// Tests hand in their own.
class LocalRuntimeDrivers {
 public:
  using Factory = std::function<std::unique_ptr<LocalRuntimeDriver>()>;
  LocalRuntimeDrivers(Factory ollama, Factory lmStudio) : ollamaFactory_(std::move(ollama)), lmStudioFactory_(std::move(lmStudio)) {}
  // The real Ollama and LM Studio drivers; LM Studio's socket authenticates with `lmStudioPasskey`.
  static LocalRuntimeDrivers standard(std::function<QCoro::Task<QString>()> lmStudioPasskey);

  // "lmstudio" gives the LM Studio driver; every other id, "ollama" included, Ollama's.
  LocalRuntimeDriver& driverFor(const QString& providerId);

 private:
  Factory ollamaFactory_;
  Factory lmStudioFactory_;
  std::unique_ptr<LocalRuntimeDriver> ollama_;
  std::unique_ptr<LocalRuntimeDriver> lmStudio_;
};

} // namespace corvane::runtimes
