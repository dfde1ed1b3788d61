#pragma once

#include "platform/http_client.h"
#include "runtimes/lm_studio_inventory.h"
#include "runtimes/local_runtime_driver.h"
#include "runtimes/process/process_runner.h"

#include <QProcessEnvironment>

#include <chrono>
#include <memory>
#include <optional>

namespace corvane::runtimes {

// LM Studio through its HTTP model lists and, for a server on this machine, its folders. Its
// client allows plain http only off the public internet. Downloads and unloads wait for the
// command-line tool and the socket.
// How long each of LM Studio's routes may take; tests shorten them.
struct LmStudioLimits {
  std::chrono::milliseconds cliUnload{60000};
};

class LmStudioDriver : public LocalRuntimeDriver {
 public:

  static HttpClientOptions defaultOptions();
  // `environment` names LM Studio's home folders.
  explicit LmStudioDriver(HttpClientOptions options = defaultOptions(),
                          QProcessEnvironment environment = QProcessEnvironment::systemEnvironment(), LmStudioLimits limits = {},
                          ProcessRunner runner = ProcessRunner());

  QCoro::Task<bool> isReachable(QString endpoint) override;
  QCoro::Task<QMap<QString, qint64>> modelSizes(QString endpoint) override;
  QCoro::Task<bool> isModelInstalled(QString endpoint, QString model) override;
  QCoro::AsyncGenerator<DownloadProgress> downloadModel(QString endpoint, QString model,
                                                        std::shared_ptr<CancelToken> cancel) override;
  QCoro::Task<QList<ActiveDownload>> activeDownloads(QString endpoint) override;
  QCoro::Task<QStringList> residentModels(QString endpoint, std::shared_ptr<CancelToken> cancel = nullptr) override;
  QCoro::Task<bool> unloadModel(QString endpoint, QString model, std::shared_ptr<CancelToken> cancel = nullptr) override;
  QCoro::Task<PartialClearResult> removePartialDownload(QString endpoint, QString model) override;
  bool supportsDownloads(const QString& endpoint) const override;

  // The model list: the runtime root's "/api/v0/models", else the endpoint's "/models"; none
  // when neither answers with a list of objects.
  QCoro::Task<std::optional<QList<LmStudioModelEntry>>> inventory(QString endpoint, std::chrono::milliseconds receive,
                                                                  std::shared_ptr<CancelToken> cancel = nullptr);
  // The id the model is loaded (or listed without a state) under, by the stricter key.
  QCoro::Task<std::optional<QString>> loadedNameFor(QString endpoint, QString model);
  // For the context fitting: the loaded and the largest window of the first matching id.
  QCoro::Task<LmStudioModelFacts> modelFacts(QString endpoint, QString model);

 private:
  // The model list held to the lookup limit overall, or until `cancel` fires.
  QCoro::Task<std::optional<QList<LmStudioModelEntry>>> heldInventory(QString endpoint, std::shared_ptr<CancelToken> cancel);

  // The socket route of an unload; false until that session answers.
  QCoro::Task<bool> unloadOverSocket(QString endpoint, QString model, std::shared_ptr<CancelToken> cancel);

  std::shared_ptr<HttpClient> http_;
  QProcessEnvironment environment_;
  LmStudioLimits limits_;
  ProcessRunner runner_;
};

} // namespace corvane::runtimes
