/*
 * Turns a caught failure into a detail and a message, going from the firmest evidence to the
 * loosest. describeModelError rethrows the exception and picks words by its type; HTTP failures go
 * on to describeHttpFailure, which reads status, body and failure kind, and what no case
 * recognises ends in describeRuntimeError, which searches the wording. Results of
 * describeModelError pass a last step that strips URL credentials and masks the key; a direct call
 * of the other functions does not. Where two tests could match, their order decides the answer.
 */
#include "ai/providers/failure_text.h"

#include "ai/providers/ai_errors.h"
#include "ai/providers/cleartext_guard.h"
#include "ai/providers/endpoint_text.h"
#include "ai/providers/provider_catalogue.h"
#include "ai/providers/retry_policy.h"
#include "app/log/time_text.h"
#include "platform/http_client.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <initializer_list>

namespace corvane {

namespace {

// The search is case-sensitive, so callers pass text already in lower case and needles written in
// lower case.
bool containsAny(const QString& text, std::initializer_list<const char*> needles) {
  for (const char* needle : needles)
    if (text.contains(QLatin1String(needle))) return true;
  return false;
}

// The key is trimmed first, so one pasted with a trailing line feed still matches its echo. Keys
// under four characters are skipped: an empty one would match at every position, and a very short
// one would cut up ordinary words.
QString masked(QString text, const QString& secret) {
  const QString key = secret.trimmed();
  if (key.size() >= 4) text.replace(key, QStringLiteral("<redacted>"));
  return text;
}

QString quoted(const QString& text) { return u'"' + text + u'"'; }

// Tests run from the specific to the general: size, context overflow, the statuses 401, 403 and
// 404, quota, the other error statuses, then the failure kind. Moving one changes which message
// wins when a reply fits several.
FailureText describeHttpFailure(const HttpClientException& failure, const QString& endpoint, const QString& providerId,
                                const QString& label) {
  // There may be no response at all, as when the connection failed; the body is then empty and
  // only the failure's own text feeds the detail.
  const auto& response = failure.response();
  const QByteArray body = response ? response->body : QByteArray();
  QStringList parts;
  const QString bodyText = QString::fromUtf8(body);
  if (!bodyText.trimmed().isEmpty()) parts << bodyText;
  // The detail holds the body first and the failure's message after a blank line; text() stands in
  // when the message is empty.
  const QString failureMessage = failure.message().isEmpty() ? failure.text() : failure.message();
  if (!failureMessage.trimmed().isEmpty()) parts << failureMessage;
  const QString detail = parts.join(QStringLiteral("\n\n"));
  const auto withDetail = [&detail](QString message) { return FailureText{detail, std::move(message)}; };

  // Gives the same words as the ReplyTooLarge handler in describeModelError, so both routes to
  // this failure read alike to the user.
  if (failure.reason() == HttpFailureReason::tooLarge)
    return {ReplyTooLarge(HttpClientOptions().maxBodyBytes).text(),
            QStringLiteral("The server sent a reply too large to read. Check the base URL in Settings.")};
  // Comes before the status tests, because a server may report an overflow with a plain 400, which
  // would otherwise end as "API error 400".
  if (const auto overflow = contextOverflowMessage(detail)) return withDetail(*overflow);
  const bool hosted = isHostedProvider(providerId);
  // A reply that failed after a successful status (cut off, cancelled, stalled) is told by its kind.
  const bool errorStatus = response && response->status >= 400;
  // These three statuses are settled before the quota test; any other error status falls through
  // to it.
  if (errorStatus) {
    const int status = response->status;
    const auto provider = providerErrorMessage(body);
    if (status == 401) {
      // A complaint about a missing header is kept apart from a rejected key, since changing the
      // key in Settings would not help there.
      if (provider && provider->toLower().contains(QLatin1String("header is required")))
        return withDetail(QStringLiteral("Authentication failed (401) — the provider says the authentication header was missing, "
                                         "which is a fault in this app rather than in your key. Please report it: ") +
                          quoted(*provider) + u'.');
      if (!provider) return withDetail(QStringLiteral("Authentication failed (401) — check your API key in Settings."));
      return withDetail(QStringLiteral("Authentication failed (401) — check your API key in Settings. The provider said: ") +
                        quoted(*provider) + u'.');
    }
    if (status == 403)
      return withDetail(hosted ? QStringLiteral("Access denied (403) — check your API key, and that it has access to this model.")
                               : QStringLiteral("Access denied (403) — check your API key."));
    if (status == 404)
      return withDetail(hosted ? QStringLiteral("Not found (404) — ") + label +
                                     QStringLiteral(" does not have this model. Open Settings and press Reload next to Model: the "
                                                    "app will ask the provider what it actually serves and flag anything it no "
                                                    "longer offers.")
                               : QStringLiteral("Not found (404) — verify the AI base URL in Settings. An OpenAI-compatible "
                                                "endpoint usually ends in /v1; also re-check the model name and provider "
                                                "selection."));
  }
  // Must stay ahead of the 429 case: a used-up account may answer with that status, and "try again
  // shortly" would send the user into useless waiting. It stands outside the status blocks, so it
  // also sees bodies that came with a status below 400.
  if (isQuotaError(body)) {
    const QString console = providerId == QLatin1String("openai") ? QStringLiteral("https://platform.openai.com/settings/organization/billing")
                                                                   : QStringLiteral("https://console.anthropic.com/settings/billing");
    return withDetail(providerPresetById(providerId).label + QStringLiteral(" has no API credit left on this account. Add credit at ") +
                      console +
                      QStringLiteral(" (Settings → Billing) — the app and your API key are both fine, and waiting will not clear this."));
  }
  // Each path in this block returns, so the switch below handles just failures without a response
  // or with a status below 400.
  if (errorStatus) {
    const int status = response->status;
    if (status == 429) {
      // A wait of 20 seconds gives "try again in 20s."; without a readable one the next return
      // gives no number.
      if (const auto seconds = retryAfterSeconds(*response))
        return withDetail(QStringLiteral("Rate limit reached (429) — try again in %1s.").arg(*seconds));
      return withDetail(QStringLiteral("Rate limit reached (429) — try again shortly."));
    }
    if (status == 529)
      return withDetail(QStringLiteral("The provider is overloaded (529) — it is busy right now, not refusing you. Try again shortly."));
    if (status == 400 && detail.contains(QLatin1String("anthropic-workspace-id")))
      return withDetail(QStringLiteral(
          "This API key is not tied to one workspace, so the request has to name the workspace it acts in. Put the workspace ID "
          "in Settings (Console → Settings → Workspaces, ID column) — or create a key scoped to a single workspace, which needs "
          "no ID at all."));
    // The first non-empty text wins: the provider's own message, the status line's phrase, the
    // failure's message, then "unknown". With no provider message, a 502 with the phrase "Bad
    // Gateway" reads "API error 502 — Bad Gateway".
    QString said = providerErrorMessage(body).value_or(QString());
    if (said.isEmpty()) said = response->statusMessage;
    if (said.isEmpty()) said = failure.message();
    if (said.isEmpty()) said = QStringLiteral("unknown");
    return withDetail(QStringLiteral("API error %1 — ").arg(status) + said);
  }
  // Kinds without a case leave the switch through default and are told by their text further down.
  switch (failure.failureKind()) {
    case HttpFailureKind::connectionTimeout:
      return withDetail(QStringLiteral("Could not connect to ") + endpoint +
                        QStringLiteral(" within 5s — nothing is listening, or a firewall is dropping the connection."));
    case HttpFailureKind::sendTimeout:
    case HttpFailureKind::receiveTimeout:
      return withDetail(QStringLiteral("Connection timed out — check your network and AI settings."));
    case HttpFailureKind::certificateRejected:
      return withDetail(QStringLiteral(
          "The server's TLS certificate was rejected. Check the address, or use http:// for a server on your own network."));
    // A stop is no fault to look into, so the detail stays empty.
    case HttpFailureKind::cancelled: return {QString(), QStringLiteral("Stopped.")};
    case HttpFailureKind::connectionError:
      return withDetail(QStringLiteral("Cannot reach AI service — check the base URL in Settings."));
    default: break;
  }
  // With neither a cause nor a message there is no wording worth searching, so the user gets
  // general advice that names the endpoint.
  if (!failure.inner() && failure.message().trimmed().isEmpty())
    return {failure.text(), QStringLiteral("The request to ") + endpoint +
                                QStringLiteral(" failed before any reply arrived. Check the base URL and model in Settings, then run "
                                               "diagnostics.")};
  // The inner exception gives the message, as it names the real cause, while the detail keeps the
  // body and outer message collected above.
  if (failure.inner()) return {detail, describeRuntimeError(errorText(failure.inner()), endpoint, label).message};
  return describeRuntimeError(failure.text(), endpoint, label);
}

} // namespace

// Only runs of two or more are replaced, so a single line feed stays: "a\n\nb" becomes "a b", but
// "a\nb" is unchanged.
QString cleanErrorText(const QString& text) {
  static const QRegularExpression spaces(QStringLiteral("\\s{2,}"));
  QString clean = text.trimmed();
  clean.remove(QStringLiteral("This indicates an error which most likely cannot be solved by the library."));
  // Trimmed again because removing the stock sentence from either end leaves the white space that
  // stood beside it.
  clean = clean.trimmed();
  clean.replace(spaces, QStringLiteral(" "));
  return clean;
}

// The phrases are looked for in any letter case, but the counts are read from the text as given,
// under their exact quoted JSON keys.
std::optional<QString> contextOverflowMessage(const QString& text) {
  const QString lower = text.toLower();
  if (!containsAny(lower, {"exceed_context_size_error", "exceeds the available context size", "maximum context length"}))
    return std::nullopt;
  static const QRegularExpression prompt(QStringLiteral("\"n_prompt_tokens\"\\s*:\\s*(\\d+)"));
  static const QRegularExpression context(QStringLiteral("\"n_ctx\"\\s*:\\s*(\\d+)"));
  const auto tokens = prompt.match(text);
  const auto window = context.match(text);
  // Both numbers or neither are shown. With "n_prompt_tokens": 9000 and "n_ctx": 4096 the sentence
  // gains " (9000 tokens needed, 4096 available)".
  const QString counts = tokens.hasMatch() && window.hasMatch()
                             ? QStringLiteral(" (") + tokens.captured(1) + QStringLiteral(" tokens needed, ") + window.captured(1) +
                                   QStringLiteral(" available)")
                             : QString();
  return QStringLiteral("This chat is too long for the model's context") + counts +
         QStringLiteral(". Start a new chat, or load the model with a larger context length.");
}

// Works on wording alone, for errors that arrive without a status to go by. A text with both words
// counts as overloaded.
std::optional<QString> overloadMessage(const QString& text) {
  const QString lower = text.toLower();
  if (lower.contains(QLatin1String("overloaded")))
    return QStringLiteral("The provider is overloaded — it is busy right now, not refusing you. Try again shortly.");
  if (lower.contains(QLatin1String("rate_limit")))
    return QStringLiteral("Rate limit reached — your account is sending faster than its quota allows. Try again shortly.");
  return std::nullopt;
}

// Tests run top down on the lower-cased detail and the first match wins, so a narrow phrase has to
// stand above a broader one that would also match it. The detail keeps its own letter case.
FailureText describeRuntimeError(const QString& errorText, const QString& endpoint, const QString& label) {
  if (errorText.trimmed().isEmpty()) return {QString(), QStringLiteral("Unknown error.")};
  const QString detail = cleanErrorText(errorText);
  const QString d = detail.toLower();
  const auto message = [&]() -> QString {
    if (containsAny(d, {"connection refused", "errno = 111", "socketexception", "connection errored"}))
      return QStringLiteral("Couldn't reach ") + label + QStringLiteral(" at ") + endpoint + QStringLiteral(". The service may have stopped.");
    if (containsAny(d, {"connection timeout", "connectiontimeout"})) return QStringLiteral("Connection to ") + label + QStringLiteral(" timed out.");
    if (containsAny(d, {"receive timeout", "receivetimeout"})) return label + QStringLiteral(" did not respond in time.");
    if (containsAny(d, {"send timeout", "sendtimeout"})) return QStringLiteral("Could not send the request to ") + label + u'.';
    if (containsAny(d, {"-60005", "password was incorrect", "administrator username"}))
      return QStringLiteral("Install failed — the administrator password was incorrect. Try again and enter your macOS login password.");
    // Stands before the bare "cancel" test, which would also match a dismissed macOS prompt and
    // lose the hint that approval is required.
    if (containsAny(d, {"pkexec dismissed", "user did not grant permission"}) || (d.contains(QLatin1String("osascript")) && d.contains(QLatin1String("cancel"))))
      return QStringLiteral("Install canceled — administrator approval is required to install ") + label + u'.';
    if (d.contains(QLatin1String("cancel"))) return QStringLiteral("Canceled.");
    const bool installer = d.contains(QLatin1String("installer"));
    // A curl or host lookup error counts as a failed download only when the text also mentions an
    // installer; alone it could come from other network work.
    if (d.contains(QLatin1String("could not download installer")) || (installer && containsAny(d, {"curl: (", "could not resolve host"})))
      return QStringLiteral("Could not download the ") + label + QStringLiteral(" installer.");
    // Installer texts are kept out, since a path or permission error during an install says
    // nothing about the service's own files. They go on to the installer tests below.
    if (!installer && containsAny(d, {"no such file or directory", "permission denied"}))
      return label + QStringLiteral(" couldn't read or write its own files. Restart ") + label + QStringLiteral(" and try again.");
    // The blank before the number keeps digits inside a longer one from matching: "code 1404" is
    // no 404, "status 404" is. The tests below for 401, 403, 429 and the server errors do the
    // same.
    if (containsAny(d, {"model not found", "no such model", "pull model manifest", "manifest unknown", "manifest not found", " 404"}))
      return label + QStringLiteral(" doesn't have that model tag. The registry may not host it yet.");
    if (d.contains(QLatin1String(" 401"))) return QStringLiteral("Authentication failed (401).");
    if (d.contains(QLatin1String(" 403"))) return QStringLiteral("Access denied (403).");
    if (d.contains(QLatin1String(" 429"))) return QStringLiteral("Rate limit reached. Try again shortly.");
    if (containsAny(d, {" 500", " 502", " 503"})) return label + QStringLiteral(" returned a server error. Try again shortly.");
    if (d.contains(QLatin1String("1602"))) return QStringLiteral("Install canceled by the user.");
    if (d.contains(QLatin1String("1603"))) return QStringLiteral("Installer encountered a fatal error.");
    if (containsAny(d, {"integrity", "sha-256", "sha256", "checksum"})) return QStringLiteral("Installer integrity check failed — refusing to run it.");
    if (d.contains(QLatin1String("installer failed"))) return QStringLiteral("The ") + label + QStringLiteral(" installer failed.");
    // Unknown wording is shown as it is, so message and detail are then equal.
    return detail;
  }();
  return {detail, message};
}

// The failure must not be null, as std::rethrow_exception requires one. An empty provider ID or
// endpoint is allowed and reads "the AI service".
FailureText describeModelError(const std::exception_ptr& failure, const QString& endpointText, const QString& providerId,
                               const QString& apiKey) {
  // Credentials in the URL go before the endpoint is built into any sentence.
  const QString shownEndpoint = withoutUserInfo(endpointText.trimmed());
  const QString endpoint = shownEndpoint.isEmpty() ? QStringLiteral("the AI service") : shownEndpoint;
  const QString label = providerId.isEmpty() ? QStringLiteral("the AI service") : providerPresetById(providerId).label;
  // The inner function lets each handler return its pair directly and still brings them all to the
  // one exit at the end. Handlers are tried in the order written, so a type derived from another
  // one caught here has to stand above it.
  const FailureText text = [&]() -> FailureText {
    try {
      std::rethrow_exception(failure);
    } catch (const PromptTooLarge& e) {
      return {e.text(), QStringLiteral("This chat is too long for the model's context (about %1 tokens needed, %2 available). Start a "
                                       "new chat, or ask about a smaller part of the map.")
                            .arg(e.tokensNeeded())
                            .arg(e.tokensAvailable())};
    } catch (const PromptOverLimit& e) {
      return {e.text(), QStringLiteral("About %1 tokens would be sent to %2 — more than the %3-token limit set in Settings. Ask about a "
                                       "smaller part of the map, or raise the limit under the provider.")
                            .arg(e.estimate())
                            .arg(e.providerLabel())
                            .arg(e.limit())};
    } catch (const StallTimeout& e) {
      const qint64 minutes = wholeMinutes(e.budget());
      // Both cases are the same timeout, but they need different advice: a model still producing
      // text is slow, one that sent nothing may not be loaded.
      if (e.stillGenerating())
        return {e.text(), QStringLiteral("The model was still generating after %1 min, so the app stopped waiting. It may be running "
                                         "short of GPU memory — close other models, or try a smaller one.")
                              .arg(minutes)};
      return {e.text(), QStringLiteral("The model sent nothing for %1 min, so the app stopped waiting. Check that it is loaded and "
                                       "not sharing memory with another model.")
                            .arg(minutes)};
    } catch (const EmptyReplyError& e) {
      if (e.reasoningOnly())
        return {e.text(), QStringLiteral("The model spent the whole reply thinking and never answered. Ask something more specific, "
                                         "or choose another model in Settings.")};
      return {e.text(), QStringLiteral("The model returned an empty reply. Ask again, or choose another model in Settings.")};
    } catch (const AiReplyError& e) {
      // An error sent inside a reply has no status of its own, so its wording is tried as an
      // overflow, then as an overload or rate limit, and quoted if neither fits.
      return {e.text(), contextOverflowMessage(e.message())
                            .value_or(overloadMessage(e.message()).value_or(QStringLiteral("The server stopped generating: ") + e.message()))};
    } catch (const CleartextRefused& e) {
      // The host alone is named when the address parses; otherwise the whole address is shown,
      // without its credentials.
      const QUrl url(withoutUserInfo(e.url()).trimmed());
      const QString host = url.isValid() && !url.host().isEmpty() ? url.host() : withoutUserInfo(e.url());
      return {e.text(), QStringLiteral("Refusing to send map content unencrypted to ") + host +
                            QStringLiteral(". Use https://, or point at a server on your own network.")};
    } catch (const UnreadableEditsError& e) {
      return {e.text(), QStringLiteral("The model replied, but nothing in it was a map change the app could read. Tried ") +
                            countedNoun(e.attempts(), "time") + QStringLiteral(" over ") +
                            formatDurationHms(std::chrono::duration_cast<std::chrono::milliseconds>(e.timeSpent())) +
                            QStringLiteral(". Try again, or pick another model in Settings.")};
    } catch (const ModelNotListedError& e) {
      // The message already says everything, so there is no detail to open.
      return {QString(), e.message()};
    } catch (const ReplyTooLarge& e) {
      return {e.text(), QStringLiteral("The server sent a reply too large to read. Check the base URL in Settings.")};
    } catch (const HttpClientException& e) {
      return describeHttpFailure(e, endpoint, providerId, label);
    } catch (...) {
      // Also catches types not derived from std::exception, so no failure leaves this function as
      // an exception from the rethrow.
      return describeRuntimeError(errorText(failure), shownEndpoint, label);
    }
  }();
  // Both texts are treated, because a reply body quoted in either may repeat the address or the
  // key. A new handler gets this for free as long as it returns through the inner function.
  return {masked(withoutUserInfo(text.detail), apiKey), masked(withoutUserInfo(text.message), apiKey)};
}

} // namespace corvane
