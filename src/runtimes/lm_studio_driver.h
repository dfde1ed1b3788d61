#pragma once

#include "platform/http_client.h"
#include "runtimes/lm_studio_inventory.h"
#include "runtimes/lm_studio_socket.h"
#include "runtimes/local_runtime_driver.h"
#include "runtimes/process/process_runner.h"

#include <QProcessEnvironment>

#include <chrono>
#include <memory>
#include <optional>

namespace corvane::runtimes {

// How long each of LM Studio's routes may take; tests shorten them.
struct LmStudioLimits {
  std::chrono::milliseconds cliUnload{60000};
  std::chrono::milliseconds socketUnload{8000};
  // A load of a model the catalogue does not list; a listed one has its own budget.
  std::chrono::milliseconds load{240000};
  // A download that reports no progress this long is given up.
  std::chrono::milliseconds downloadStall{300000};
};

// LM Studio through its HTTP model lists, its "/llm" socket and, for a server on this machine,
// its command-line tool and folders. Its client allows plain http only off the public internet.
class LmStudioDriver : public LocalRuntimeDriver {
 public:

  static HttpClientOptions defaultOptions();
  // `environment` names LM Studio's home folders.
  explicit LmStudioDriver(HttpClientOptions options = defaultOptions(),
                          QProcessEnvironment environment = QProcessEnvironment::systemEnvironment(), LmStudioLimits limits = {},
                          ProcessRunner runner = ProcessRunner(), LmStudioSocket socket = LmStudioSocket());

  QCoro::Task<bool> isReachable(QString endpoint, std::shared_ptr<CancelToken> cancel = nullptr) override;
  QCoro::Task<QMap<QString, qint64>> modelSizes(QString endpoint, std::shared_ptr<CancelToken> cancel = nullptr) override;
  QCoro::Task<bool> isModelInstalled(QString endpoint, QString model, std::shared_ptr<CancelToken> cancel = nullptr) override;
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
  // Loads the model with that context length over the socket, within the model's load budget.
  QCoro::Task<SocketLoad> loadModel(QString endpoint, QString model, int contextLength, std::shared_ptr<CancelToken> cancel = nullptr);

 private:
  // The model list held to the lookup limit overall, or until `cancel` fires.
  QCoro::Task<std::optional<QList<LmStudioModelEntry>>> heldInventory(QString endpoint, std::shared_ptr<CancelToken> cancel);

  std::shared_ptr<HttpClient> http_;
  QProcessEnvironment environment_;
  LmStudioLimits limits_;
  ProcessRunner runner_;
  LmStudioSocket socket_;
};

} // namespace corvane::runtimes
