#include "runtimes/lm_studio_driver.h"

#include "runtimes/runtime_endpoints.h"

namespace corvane::runtimes {

QCoro::Task<bool> LmStudioDriver::isReachable(QString) { co_return false; }

QCoro::Task<QMap<QString, qint64>> LmStudioDriver::modelSizes(QString) { co_return QMap<QString, qint64>(); }

QCoro::Task<bool> LmStudioDriver::isModelInstalled(QString, QString) { co_return false; }

QCoro::AsyncGenerator<DownloadProgress> LmStudioDriver::downloadModel(QString endpoint, QString model, std::shared_ptr<CancelToken>) {
  if (isLoopbackEndpoint(endpoint)) co_return;
  DownloadProgress refusal;
  refusal.error = remoteLmStudioRefusal(endpointHost(endpoint), model);
  co_yield refusal;
}

QCoro::Task<QList<ActiveDownload>> LmStudioDriver::activeDownloads(QString) { co_return QList<ActiveDownload>(); }

QCoro::Task<QStringList> LmStudioDriver::residentModels(QString, std::shared_ptr<CancelToken>) { co_return QStringList(); }

QCoro::Task<bool> LmStudioDriver::unloadModel(QString, QString, std::shared_ptr<CancelToken>) { co_return false; }

QCoro::Task<PartialClearResult> LmStudioDriver::removePartialDownload(QString, QString) {
  co_return PartialClearResult{.supported = true};
}

bool LmStudioDriver::supportsDownloads(const QString& endpoint) const {
  return canDownloadModelsAt(QStringLiteral("lmstudio"), endpoint);
}

} // namespace corvane::runtimes
