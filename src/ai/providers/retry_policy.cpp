/*
 * Decides whether a failed provider request is worth another attempt and how long to wait before
 * it. retryDelay drives the rest: it asks isRetryable, which sorts failures by exception type and
 * lets isQuotaError look at an HTTP body before the status counts. Bodies are read as JSON where
 * possible and as plain text otherwise. No state is kept between calls, so the caller supplies the
 * attempt number.
 */
#include "ai/providers/retry_policy.h"

#include "ai/providers/ai_errors.h"
#include "ai/providers/error_body.h"
#include "ai/providers/provider_catalogue.h"
#include "app/log/json_depth.h"

#include <QRandomGenerator>

#include <nlohmann/json.hpp>

namespace corvane {

namespace {

using namespace std::chrono_literals;

constexpr auto kLongestDelay = 8000ms;
constexpr int kMostAttempts = 3;

// The body as a JSON value, or a discarded one when it is none or nests too deep to handle.
nlohmann::json parsedBody(const std::string& text) {
  // The depth is checked on the raw text, before the parser builds any nested value.
  if (jsonTooDeepAt(text) >= 0) return nlohmann::json(nlohmann::json::value_t::discarded);
  // With exceptions turned off, malformed text gives a discarded value, which callers must test
  // for before using it.
  return nlohmann::json::parse(text, nullptr, false);
}

QString lowerTextMember(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()).toLower() : QString();
}

} // namespace

std::optional<QString> providerErrorMessage(const QByteArray& body) {
  const QString text = QString::fromUtf8(body).trimmed();
  if (text.isEmpty()) return std::nullopt;
  const auto json = parsedBody(text.toStdString());
  if (!json.is_discarded() && json.is_object())
    if (const auto message = errorBodyMessage(json)) return compactErrorText(*message);
  // Reached for plain text, for JSON that is no object, and for an object without a message
  // errorBodyMessage recognises.
  return compactErrorText(text);
}

bool isQuotaError(const QByteArray& body) {
  const QString message = providerErrorMessage(body).value_or(QString()).toLower();
  QString type;
  QString code;
  const auto json = parsedBody(body.toStdString());
  if (!json.is_discarded() && json.is_object())
    if (const auto error = json.find("error"); error != json.end() && error->is_object()) {
      type = lowerTextMember(*error, "type");
      code = lowerTextMember(*error, "code");
    }
  // In these short fields "billing" alone is enough; in the free-text message below it counts only
  // together with "quota".
  for (const QString& field : {type, code})
    if (field.contains(QLatin1String("insufficient_quota")) || field.contains(QLatin1String("billing"))) return true;
  for (const char* phrase : {"credit balance is too low", "exceeded your current quota", "insufficient_quota"})
    if (message.contains(QLatin1String(phrase))) return true;
  return message.contains(QLatin1String("billing")) && message.contains(QLatin1String("quota"));
}

std::optional<qint64> retryAfterSeconds(const HttpResponse& response) {
  bool ok = false;
  const qint64 seconds = QString::fromLatin1(response.header("retry-after")).trimmed().toLongLong(&ok);
  // A header that is missing, zero, negative or no whole number, such as an HTTP date, gives none,
  // and retryDelay falls back to its own backoff.
  if (!ok || seconds <= 0) return std::nullopt;
  return seconds;
}

bool isRetryable(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const AiReplyError& error) {
    const QString message = error.message().toLower();
    return message.contains(QLatin1String("overloaded")) || message.contains(QLatin1String("rate_limit"));
  } catch (const HttpClientException& error) {
    const auto& response = error.response();
    // The quota test precedes the status test because an exhausted account may also answer 429,
    // which would otherwise be retried. A failure without a response is not retried.
    if (!response || isQuotaError(response->body)) return false;
    return response->status == 429 || response->status == 529 || response->status >= 500;
  } catch (...) {
    return false;
  }
}

JitterSource randomJitter() {
  return [](qint64 bound) { return QRandomGenerator::securelySeeded().bounded(bound); };
}

std::optional<std::chrono::milliseconds> retryDelay(const std::exception_ptr& failure, int attempt, const QString& providerId,
                                                    const JitterSource& jitter) {
  if (!isHostedProvider(providerId) || attempt + 1 >= kMostAttempts) return std::nullopt;
  if (!isRetryable(failure)) return std::nullopt;
  // Rethrown a second time only to reach the response; an AiReplyError falls through to the
  // backoff below.
  try {
    std::rethrow_exception(failure);
  } catch (const HttpClientException& error) {
    if (error.response())
      if (const auto seconds = retryAfterSeconds(*error.response()))
        return std::min<std::chrono::milliseconds>(std::chrono::seconds(*seconds), kLongestDelay);
  } catch (...) {
  }
  // The delay doubles per attempt, and up to a quarter is added at random. Attempt 0 gives 600 ms
  // plus 0 to 149, attempt 1 gives 1200 ms plus 0 to 299, and attempt 2 was already turned away
  // above.
  const std::chrono::milliseconds delay = std::min<std::chrono::milliseconds>(600ms * (qint64(1) << attempt), kLongestDelay);
  return delay + std::chrono::milliseconds(jitter(std::max<qint64>(1, delay.count() / 4)));
}

} // namespace corvane
