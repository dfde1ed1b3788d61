#pragma once

#include <QString>
#include <QStringList>

namespace corvane::runtimes {

// The endpoint's host, in lower case, is "localhost", "127.0.0.1" or "::1": this machine for
// LM Studio's command-line tool and folders. An address without a scheme is read as http.
bool isLoopbackEndpoint(const QString& endpoint);
// LM Studio fetches models only on this machine (elsewhere only through its own window); every
// other runtime fetches them through its interface.
bool canDownloadModelsAt(const QString& runtimeId, const QString& endpoint);
// The endpoint's host, or the whole endpoint when it has none.
QString endpointHost(const QString& endpoint);
QString remoteLmStudioRefusal(const QString& host, const QString& model);
// The runtimes an unload asks, in order: the given id, then the local runtimes of the provider
// presets in preset order, without repeating it.
QStringList localRuntimeOrder(const QString& firstId);

} // namespace corvane::runtimes
