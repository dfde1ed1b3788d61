/*
 * Learns how much output a model allows by provoking a refusal. learnOutputCeiling runs
 * probeOutputCeiling, which posts a tiny message with a huge output limit; the refusal arrives as
 * an HttpClientException, and parseOutputLimitFromError looks for the ceiling in its body. A
 * ceiling found is recorded under the model's key. The useful path thus runs through a catch
 * block, while a normal reply teaches nothing.
 */
#include "ai/providers/limits/output_ceiling_probe.h"

#include "ai/providers/ai_client.h"
#include "ai/providers/limits/model_limit_key.h"
#include "ai/providers/limits/output_limit_store.h"
#include "ai/providers/model_http.h"
#include "ai/providers/request_bodies.h"
#include "ai/providers/request_paths.h"
#include "ai/providers/retry_policy.h"
#include "app/log/json_depth.h"
#include "app/log/log.h"

#include <QRegularExpression>

#include <algorithm>

namespace corvane {

namespace {

// Must stay above highestCeiling, so that the amount asked is not taken for the ceiling wherever
// the message repeats it.
constexpr qint64 impossibleOutput = 100'000'000;
// The range sifts out unrelated numbers in the message, such as a version in a model's name.
constexpr qint64 lowestCeiling = 1024;
constexpr qint64 highestCeiling = 2'000'000;

bool probed(const QString& providerId) {
  // probeBody and probeUrl treat every id but "openai" as Anthropic, so a provider added here
  // needs its own branch in both.
  return providerId == QLatin1String("anthropic") || providerId == QLatin1String("openai");
}

QByteArray probeBody(const AiSettings& settings) {
  nlohmann::ordered_json body;
  body["model"] = settings.model.toStdString();
  if (settings.providerId == QLatin1String("openai")) {
    body["stream"] = false;
    body["max_completion_tokens"] = impossibleOutput;
  } else {
    body["max_tokens"] = impossibleOutput;
  }
  // The nested braces make a list of one object: [{"role": "user", "content": "ping"}].
  body["messages"] = nlohmann::ordered_json::array({{{"role", "user"}, {"content", "ping"}}});
  return QByteArray::fromStdString(body.dump());
}

QUrl probeUrl(const AiSettings& settings) {
  if (settings.providerId == QLatin1String("openai")) return QUrl(apiRoot(settings.baseUrl) + chatCompletionsPath(settings.baseUrl));
  return QUrl(anthropicMessagesUrl(settings.baseUrl));
}

} // namespace

std::optional<qint64> parseOutputLimitFromError(const QByteArray& body) {
  const std::string text = body.toStdString();
  if (jsonTooDeepAt(text) >= 0) return std::nullopt;
  const auto reply = nlohmann::json::parse(text, nullptr, false);
  if (!reply.is_object()) return std::nullopt;
  const auto error = reply.find("error");
  if (error == reply.end() || !error->is_object()) return std::nullopt;
  const auto message = error->find("message");
  if (message == error->end() || !message->is_string()) return std::nullopt;
  QString said = QString::fromStdString(message->get<std::string>());
  const QString lower = said.toLower();
  // An error about something else may also hold numbers within the range, so the message has to
  // name the parameter.
  if (!lower.contains(QLatin1String("max_tokens")) && !lower.contains(QLatin1String("max_completion_tokens"))) return std::nullopt;
  // Removed before the search, or "64,000" would be read as 64 and 0.
  said.remove(u',');
  static const QRegularExpression digits(QStringLiteral("[0-9]+"));
  QList<qint64> numbers;
  for (auto it = digits.globalMatch(said); it.hasNext();) {
    bool ok = false;
    const qint64 number = it.next().captured().toLongLong(&ok);
    // A run of digits too long for 64 bits is left out.
    if (ok) numbers << number;
  }
  std::optional<qint64> ceiling;
  // From "max_tokens: 100,000,000 > 64,000" come 100000000 and 64000: the first is skipped and
  // 64000 is the result. A message with a single number gives none.
  for (qsizetype i = 1; i < numbers.size(); ++i)
    if (numbers[i] >= lowestCeiling && numbers[i] <= highestCeiling) ceiling = std::max(ceiling.value_or(0), numbers[i]);
  return ceiling;
}

QCoro::Task<std::optional<qint64>> probeOutputCeiling(std::shared_ptr<const AiClient> client, AiSettings settings) {
  if (!probed(settings.providerId)) co_return std::nullopt;
  const IdLogField provider(QStringLiteral("provider"), settings.providerId);
  try {
    HttpClientOptions options = modelHttpOptions(std::chrono::seconds(30));
    options.tls = client->parts().tls;
    HttpClient http(options);
    // A refusal throws, so the lines after this run only when the provider accepted the amount.
    co_await http.post(probeUrl(settings), requestHeaders(settings), probeBody(settings));
    Log::warn(QStringLiteral("[limits] accepted an impossible max_tokens; keeping the registry ceiling"),
              {provider, IdLogField(QStringLiteral("model"), settings.model)});
    co_return std::nullopt;
  } catch (const HttpClientException& error) {
    // A failure before any response, such as a timeout, leaves the body empty: no ceiling is found
    // in it and the warning below is logged.
    const QByteArray body = error.response() ? error.response()->body : QByteArray();
    const auto ceiling = parseOutputLimitFromError(body);
    if (!ceiling) {
      const QString said = providerErrorMessage(body).value_or(error.message());
      Log::warn(QStringLiteral("[limits] no ceiling in the refusal"), {provider, TextLogField(QStringLiteral("said"), said)});
    }
    co_return ceiling;
  } catch (...) {
    Log::warn(QStringLiteral("[limits] output-ceiling probe failed"), {ErrorLogField(QStringLiteral("err"), std::current_exception())});
    co_return std::nullopt;
  }
}

QCoro::Task<> learnOutputCeiling(std::shared_ptr<const AiClient> client, AiSettings settings,
                                 std::shared_ptr<OutputLimitStore> store) {
  if (!probed(settings.providerId)) co_return;
  try {
    // The settings are copied because the key is built from them after the wait; the shared
    // pointer keeps the store alive until then.
    const auto ceiling = co_await probeOutputCeiling(std::move(client), settings);
    // A probe without a result records nothing, so a ceiling learned earlier stays.
    if (ceiling) store->recordCeiling(modelLimitKey(settings), *ceiling);
  } catch (...) {
  }
}

} // namespace corvane
