#pragma once

#include "platform/http_client.h"
#include "runtimes/local_runtime_driver.h"
#include "runtimes/ollama_replies.h"

#include <memory>
#include <optional>

namespace corvane::runtimes {

// What "/api/ps" says of a loaded model.
struct ResidentModelFacts {
  std::optional<qint64> contextLength;
  std::optional<qint64> size;
  std::optional<qint64> sizeVram;
  bool operator==(const ResidentModelFacts&) const = default;
};

// Ollama through its native HTTP interface, at the runtime root of each endpoint. Its client
// allows plain http only off the public internet; the operations that say so refuse it before
// anything is sent. Error texts never show the endpoint's user name or password.
class OllamaDriver : public LocalRuntimeDriver {
 public:
  static HttpClientOptions defaultOptions();
  explicit OllamaDriver(HttpClientOptions options = defaultOptions());

  QCoro::Task<bool> isReachable(QString endpoint, std::shared_ptr<CancelToken> cancel = nullptr) override;
  QCoro::Task<QMap<QString, qint64>> modelSizes(QString endpoint, std::shared_ptr<CancelToken> cancel = nullptr) override;
  QCoro::Task<bool> isModelInstalled(QString endpoint, QString model, std::shared_ptr<CancelToken> cancel = nullptr) override;
  QCoro::AsyncGenerator<DownloadProgress> downloadModel(QString endpoint, QString model,
                                                        std::shared_ptr<CancelToken> cancel) override;
  QCoro::Task<QList<ActiveDownload>> activeDownloads(QString endpoint) override;
  QCoro::Task<QStringList> residentModels(QString endpoint, std::shared_ptr<CancelToken> cancel = nullptr) override;
  QCoro::Task<bool> unloadModel(QString endpoint, QString model, std::shared_ptr<CancelToken> cancel = nullptr) override;
  // Ollama keeps partial data in its shared blob cache, which it clears itself.
  QCoro::Task<PartialClearResult> removePartialDownload(QString endpoint, QString model) override;
  bool supportsDownloads(const QString& endpoint) const override;

  // For the context fitting: the loaded window and sizes of one model, and its cache cost per
  // token. Both silent for plain http to a public host.
  QCoro::Task<std::optional<ResidentModelFacts>> residentFacts(QString endpoint, QString model);
  QCoro::Task<std::optional<qint64>> kvBytesPerToken(QString endpoint, QString model);

 private:
  QCoro::Task<std::optional<QList<OllamaModelEntry>>> listModels(QString url, std::chrono::milliseconds receive,
                                                                 std::shared_ptr<CancelToken> cancel = nullptr);

  std::shared_ptr<HttpClient> http_;
};

} // namespace corvane::runtimes
