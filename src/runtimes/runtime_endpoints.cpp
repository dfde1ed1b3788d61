/*
 * Reads a runtime's address to tell whether it is on this machine, which decides whether LM Studio
 * models can be downloaded there.
 */
#include "runtimes/runtime_endpoints.h"

#include "ai/providers/provider_catalogue.h"

#include <QUrl>

namespace corvane::runtimes {

namespace {

QUrl endpointUrl(const QString& endpoint) {
  const QString trimmed = endpoint.trimmed();
  // QUrl would read "localhost:1234" as the scheme "localhost" and find no host, so an address
  // without "://" gets http in front.
  return QUrl(trimmed.contains(QLatin1String("://")) ? trimmed : QStringLiteral("http://") + trimmed);
}

} // namespace

bool isLoopbackEndpoint(const QString& endpoint) {
  const QString host = endpointUrl(endpoint).host().toLower();
  return host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1") || host == QLatin1String("::1");
}

bool canDownloadModelsAt(const QString& runtimeId, const QString& endpoint) {
  return runtimeId != QLatin1String("lmstudio") || isLoopbackEndpoint(endpoint);
}

QString endpointHost(const QString& endpoint) {
  const QString host = endpointUrl(endpoint).host();
  return host.isEmpty() ? endpoint : host;
}

QString remoteLmStudioRefusal(const QString& host, const QString& model) {
  return QStringLiteral("Cannot download models on a remote LM Studio host. Download \"%1\" in LM Studio on %2, then press Save again.")
      .arg(model, host);
}

QStringList localRuntimeOrder(const QString& firstId) {
  // The given id goes first without a check that it is a local runtime.
  QStringList order{firstId};
  for (const ProviderPreset& preset : providerPresets())
    if (isLocalRuntime(preset.id) && preset.id != firstId) order.append(preset.id);
  return order;
}

} // namespace corvane::runtimes
