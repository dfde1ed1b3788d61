/*
 * Fetches and reads the model lists of providers, strictly for the common list and leniently for
 * LM Studio's own. listProviderModels calls fetchModelIds, which hands the body to readModelIds;
 * these two throw, and listProviderModels logs the exception and returns it as a value.
 * lmStudioModelIds has its own reader and answers a failure with no value. Both requests use a
 * short-lived HttpClient that takes its TLS settings from the shared client.
 */
#include "ai/providers/limits/model_list.h"

#include "ai/providers/ai_client.h"
#include "ai/providers/cleartext_guard.h"
#include "ai/providers/model_http.h"
#include "ai/providers/request_bodies.h"
#include "ai/providers/request_paths.h"
#include "ai/providers/retry_policy.h"
#include "app/log/json_depth.h"
#include "app/log/log.h"

#include <algorithm>

namespace corvane {

namespace {

[[noreturn]] void malformedList(const QString& why) {
  throw FormatException(QStringLiteral("The model list is malformed: ") + why);
}

} // namespace

QStringList readModelIds(const QByteArray& body) {
  const std::string text = body.toStdString();
  requireJsonDepth(text, QStringLiteral("The model list"));
  // With exceptions off, a syntax error gives a discarded value, which is not an object and so
  // fails the next check.
  const auto reply = nlohmann::json::parse(text, nullptr, false);
  if (!reply.is_object()) malformedList(QStringLiteral("not an object"));
  const auto data = reply.find("data");
  // A null "data" is treated like a missing one: an empty list, not a failure.
  if (data == reply.end() || data->is_null()) return {};
  if (!data->is_array()) malformedList(QStringLiteral("\"data\" is not a list"));
  QStringList ids;
  for (const auto& element : *data) {
    if (!element.is_object()) malformedList(QStringLiteral("an entry is not an object"));
    const auto id = element.find("id");
    if (id == element.end()) continue;
    // Only a missing id is skipped: {} passes, while {"id": null} makes the whole list malformed.
    if (!id->is_string()) malformedList(QStringLiteral("an id is not a text"));
    ids << QString::fromStdString(id->get<std::string>());
  }
  // The order is by character code, so "Zeta" comes before "alpha"; duplicates are kept.
  std::sort(ids.begin(), ids.end());
  return ids;
}

std::optional<QStringList> readLmStudioModelIds(const QByteArray& body) {
  const std::string text = body.toStdString();
  // Tested on the raw text, so a body nested too deeply gives no value before a tree is built from
  // it.
  if (jsonTooDeepAt(text) >= 0) return std::nullopt;
  const auto reply = nlohmann::json::parse(text, nullptr, false);
  if (!reply.is_object()) return std::nullopt;
  const auto data = reply.find("data");
  // An empty "data" list passes and gives an empty list, which differs from no value: the server
  // answered and named no models.
  if (data == reply.end() || !data->is_array()) return std::nullopt;
  QStringList ids;
  for (const auto& element : *data) {
    if (!element.is_object()) continue;
    const auto id = element.find("id");
    if (id != element.end() && id->is_string()) ids << QString::fromStdString(id->get<std::string>());
  }
  return ids;
}

QString modelsPath(const QString& baseUrl) {
  return chatCompletionsPath(baseUrl) == QLatin1String("/chat/completions") ? QStringLiteral("/models") : QStringLiteral("/v1/models");
}

QCoro::Task<QStringList> fetchModelIds(std::shared_ptr<const AiClient> client, AiSettings settings,
                                       std::shared_ptr<CancelToken> cancel, std::chrono::milliseconds within) {
  HttpClientOptions options = modelHttpOptions(within);
  options.tls = client->parts().tls;
  HttpClient http(options);
  HttpResponse response;
  try {
    response = co_await http.get(QUrl(apiRoot(settings.baseUrl) + modelsPath(settings.baseUrl)), requestHeaders(settings),
                                 std::move(cancel));
  } catch (const HttpClientException& error) {
    // The transport refuses plain http to a public address before anything is sent.
    if (error.reason() == HttpFailureReason::cleartext) throw CleartextRefused(settings.baseUrl);
    // Rethrown as it is, so listProviderModels can still read the failure kind and the provider's
    // response.
    throw;
  }
  co_return readModelIds(response.body);
}

QCoro::Task<ModelListResult> listProviderModels(std::shared_ptr<const AiClient> client, AiSettings settings,
                                                std::shared_ptr<CancelToken> cancel, std::chrono::milliseconds within) {
  const IdLogField provider(QStringLiteral("provider"), settings.providerId);
  std::exception_ptr failure;
  try {
    // The settings are copied, not moved, because the failure log below still needs the base URL.
    QStringList ids = co_await fetchModelIds(std::move(client), settings, std::move(cancel), within);
    Log::debug(QStringLiteral("[ai] models listed"), {provider, CountLogField(QStringLiteral("available"), ids.size())});
    co_return ModelListResult{nullptr, std::move(ids)};
  } catch (...) {
    // Kept beyond the handler, since it is examined, logged and returned below.
    failure = std::current_exception();
  }
  LogFields fields{provider, UrlLogField(QStringLiteral("at"), settings.baseUrl)};
  try {
    // Rethrown only to recover its type. An exception other than HttpClientException ends in the
    // empty handler and is logged without a provider message.
    std::rethrow_exception(failure);
  } catch (const HttpClientException& error) {
    // Whoever cancelled no longer wants the list: nothing failed.
    if (error.failureKind() == HttpFailureKind::cancelled) {
      Log::debug(QStringLiteral("[ai] listing models cancelled"), {provider});
      // The result still carries the exception, so the caller can tell a cancelled listing from a
      // provider without models.
      co_return ModelListResult{failure, {}};
    }
    // A failure without a response, such as a broken connection, has no body to quote.
    if (error.response())
      if (const auto said = providerErrorMessage(error.response()->body)) fields.append(TextLogField(QStringLiteral("said"), *said));
  } catch (...) {
  }
  Log::error(QStringLiteral("[ai] listing models failed"), fields, failure);
  co_return ModelListResult{failure, {}};
}

QCoro::Task<std::optional<QStringList>> lmStudioModelIds(std::shared_ptr<const AiClient> client, AiSettings settings,
                                                         std::shared_ptr<CancelToken> cancel, std::chrono::milliseconds connectWithin,
                                                         std::chrono::milliseconds within) {
  HttpClientOptions options = modelHttpOptions(within);
  // The wait for a connection has its own limit, by default 5 seconds against 10 for `within`, so
  // an absent server is given up on sooner.
  options.connectTimeout = connectWithin;
  options.tls = client->parts().tls;
  HttpClient http(options);
  try {
    const HttpResponse response =
        co_await http.get(QUrl(normalizeBaseUrl(settings.baseUrl) + QStringLiteral("/api/v0/models")), requestHeaders(settings),
                          std::move(cancel));
    co_return readLmStudioModelIds(response.body);
  } catch (...) {
    // Cancelling ends here too, so the caller cannot tell it from a failed request or an
    // unreadable body.
    co_return std::nullopt;
  }
}

} // namespace corvane
