#pragma once

#include "runtimes/local_runtime_driver.h"

namespace corvane::runtimes {

// LM Studio's driver until its interface, command-line tool and folders are driven: it answers
// every question with its "nothing" value, and refuses downloads on another machine.
class LmStudioDriver : public LocalRuntimeDriver {
 public:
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
};

} // namespace corvane::runtimes
