/*
 * Supplies the steps of a connection test: a one-token completion to see whether the endpoint
 * answers in the expected shape, a look at why a local runtime may be unreachable, and the model
 * ids to check against. The ping reports trouble by throwing, while the other two return a value
 * that can also mean "not known". The steps do not call each other, so the caller decides their
 * order.
 */
#include "ai/providers/diagnostics/connection_checks.h"

#include "ai/providers/ai_client.h"
#include "ai/providers/cleartext_guard.h"
#include "ai/providers/diagnostics/connection_texts.h"
#include "ai/providers/limits/model_list.h"
#include "ai/providers/model_http.h"
#include "ai/providers/reach/endpoint_reach.h"
#include "ai/providers/request_bodies.h"
#include "ai/providers/request_paths.h"
#include "ai/providers/retry_policy.h"
#include "app/log/fire_and_forget.h"
#include "app/log/json_depth.h"
#include "app/log/log.h"

#include <QCoroSignal>
#include <QTimer>

namespace corvane {

namespace {

nlohmann::ordered_json pingMessages() { return nlohmann::ordered_json::array({{{"role", "user"}, {"content", "ping"}}}); }

// Caps the answer at one token, since the test needs an answer and not its content. The `openai`
// provider gets the cap under a different field name from all others.
QByteArray pingBody(const AiSettings& settings) {
  nlohmann::ordered_json body;
  body["model"] = settings.model.toStdString();
  body["stream"] = false;
  if (settings.providerId == QLatin1String("openai"))
    body["max_completion_tokens"] = 1;
  else
    body["max_tokens"] = 1;
  body["messages"] = pingMessages();
  return QByteArray::fromStdString(body.dump());
}

// Raised as a bad HTTP response, so a reply of the wrong shape reaches callers as the same
// exception type as a transport failure. The text goes through UTF-8 because the messages contain
// a dash outside ASCII.
[[noreturn]] void notThatEndpoint(const char* message) { throw HttpClientException(HttpFailureKind::badResponse, QString::fromUtf8(message)); }

// Joins the text blocks and skips other kinds: a thinking block followed by the texts "po" and
// "ng" gives "pong". Only a missing or non-array `content` is an error; an empty array gives an
// empty string.
QString anthropicReply(const nlohmann::json& reply) {
  const auto content = reply.is_object() ? reply.find("content") : reply.end();
  if (!reply.is_object() || content == reply.end() || !content->is_array())
    notThatEndpoint("The server answered without a \"content\" array — it may not be an Anthropic Messages endpoint.");
  QString text;
  for (const auto& block : *content) {
    // The object check must come first, because `value` throws when called on anything but an
    // object.
    if (!block.is_object() || block.value("type", nlohmann::json()) != "text") continue;
    const auto piece = block.find("text");
    if (piece != block.end() && piece->is_string()) text += QString::fromStdString(piece->get<std::string>());
  }
  return text;
}

// Only a missing or non-array `choices` means the wrong kind of endpoint. An empty list, or a
// first choice without string content, gives an empty string, as a reply capped at one token may
// carry no text.
QString openAiReply(const nlohmann::json& reply) {
  const auto choices = reply.is_object() ? reply.find("choices") : reply.end();
  if (!reply.is_object() || choices == reply.end() || !choices->is_array())
    notThatEndpoint("The server answered without a \"choices\" array — it may not be an OpenAI-compatible endpoint.");
  if (choices->empty()) return {};
  const auto& first = choices->front();
  if (!first.is_object()) return {};
  const auto message = first.find("message");
  if (message == first.end() || !message->is_object()) return {};
  const auto content = message->find("content");
  return content != message->end() && content->is_string() ? QString::fromStdString(content->get<std::string>()) : QString();
}

// The installer's answer, kept by the question that may outlive the wait for it.
struct InstalledAnswer {
  // Serves as a one-time signal and not as a request to stop: its reason, "answered" or "timeout",
  // tells the waiter what ended the wait.
  std::shared_ptr<CancelToken> settled = CancelToken::create();
  std::optional<bool> installed;
};

// Takes both pointers by value, so the installer and the answer stay alive if the asker has
// stopped waiting. A failure leaves `installed` empty, and the signal is still given so that the
// waiter wakes without the timeout.
QCoro::Task<> askInstalled(std::shared_ptr<RuntimeInstaller> installer, std::shared_ptr<InstalledAnswer> answer) {
  try {
    answer->installed = co_await installer->isInstalled();
  } catch (...) {
  }
  answer->settled->cancel(QStringLiteral("answered"));
}

} // namespace

// Sends the ping with the given `settings`, which need not be those of `client`; the client
// contributes only its parts. The transport check runs first, so a refused address gets neither a
// model-in-use notice nor a connection.
QCoro::Task<QString> pingCompletion(std::shared_ptr<const AiClient> client, std::shared_ptr<CancelToken> cancel,
                                    std::chrono::milliseconds timeout, AiSettings settings) {
  requireSafeTransport(settings.baseUrl);
  giveModelInUseNotice(client->parts(), settings);
  // A transport of its own lets the test have its own timeout without touching the one shared by
  // the client's requests.
  HttpClientOptions options = modelHttpOptions(timeout);
  options.tls = client->parts().tls;
  HttpClient http(options);
  const QUrl url(settings.isAnthropic() ? anthropicMessagesUrl(settings.baseUrl)
                                        : apiRoot(settings.baseUrl) + chatCompletionsPath(settings.baseUrl));
  HttpResponse response;
  try {
    response = co_await http.post(url, requestHeaders(settings), pingBody(settings), std::move(cancel));
  } catch (const HttpClientException& error) {
    // The transport can refuse cleartext itself even after the check above passed; callers then
    // get the same exception type for both cases.
    if (error.reason() == HttpFailureReason::cleartext) throw CleartextRefused(settings.baseUrl);
    // A complaint about the output limit shows that the server understood the request, so the ping
    // counts as answered, with empty text. `current_exception` has a value here only because the
    // handler is still active.
    if (!settings.isAnthropic() && isOutputLimitError(std::current_exception())) co_return QString();
    throw;
  }
  const std::string text = response.body.toStdString();
  requireJsonDepth(text, QStringLiteral("The reply"));
  // Parsing without exceptions turns malformed JSON into a discarded value. That is not an object,
  // so both readers report it as the wrong kind of endpoint.
  const auto reply = nlohmann::json::parse(text, nullptr, false);
  co_return settings.isAnthropic() ? anthropicReply(reply) : openAiReply(reply);
}

// Needs status 400 and a provider message naming the limit, in any letter case: "Max_Tokens is too
// small" matches with a 400 but not with a 401. A body without a readable message gives false.
bool isOutputLimitError(const std::exception_ptr& error) {
  const HttpClientException* failure = httpFailureOf(error);
  if (!failure || failure->status() != 400 || !failure->response()) return false;
  const QString said = providerErrorMessage(failure->response()->body).value_or(QString()).toLower();
  return said.contains(QLatin1String("max_tokens")) || said.contains(QLatin1String("output limit"));
}

// Gives `none` whenever the cause cannot be told: a hosted provider, an address off this machine,
// no installer, a failed question or no answer in time. Nothing here contacts the runtime's
// server, so `notRunning` only makes sense after a connection has failed.
QCoro::Task<LocalRuntimeFault> diagnoseLocalRuntime(AiSettings settings, RuntimeInstallerLookup installers,
                                                    std::chrono::milliseconds within) {
  if (!isLocalRuntime(settings.providerId) || classifyEndpoint(settings.baseUrl.trimmed()) != EndpointReach::loopback)
    co_return LocalRuntimeFault::none;
  const std::shared_ptr<RuntimeInstaller> installer = installers ? installers(settings.providerId) : nullptr;
  if (!installer) co_return LocalRuntimeFault::none;
  auto answer = std::make_shared<InstalledAnswer>();
  // The token is also the timer's context object, so Qt drops the callback if the token is
  // destroyed first and the raw pointer is not used after that.
  QTimer::singleShot(within, answer->settled.get(), [settled = answer->settled.get()] { settled->cancel(QStringLiteral("timeout")); });
  fireAndForget(askInstalled(installer, answer));
  // The question may be settled before this line is reached; waiting then would be for a signal
  // already sent.
  if (!answer->settled->isCancelled()) co_await qCoro(answer->settled.get(), &CancelToken::cancelled);
  // With a wait of 3 seconds and an answer after 5, this returns `none`; the late answer is
  // written to the shared struct, which the question still holds.
  if (answer->settled->reason() == QLatin1String("timeout")) {
    Log::warn(QStringLiteral("[diagnostics] gave up asking whether the runtime is installed"),
              {IdLogField(QStringLiteral("provider"), settings.providerId),
               CountLogField(QStringLiteral("after_s"), std::chrono::duration_cast<std::chrono::seconds>(within).count())});
    co_return LocalRuntimeFault::none;
  }
  if (!answer->installed) co_return LocalRuntimeFault::none;
  co_return *answer->installed ? LocalRuntimeFault::notRunning : LocalRuntimeFault::notInstalled;
}

// An empty list means the local runtime has no models, while no value means that the models are
// not known. For an empty `listed` without a failure, a local runtime gives the former and a
// hosted provider the latter.
QCoro::Task<std::optional<QStringList>> modelIdsForTest(std::shared_ptr<const AiClient> client, std::shared_ptr<CancelToken> cancel,
                                                        QStringList listed, bool listingFailed, AiSettings settings,
                                                        std::chrono::milliseconds lmStudioConnect,
                                                        std::chrono::milliseconds lmStudioReceive) {
  // Asked before `listingFailed` is looked at, so LM Studio's own list can still answer when the
  // general listing failed. No list, or an empty one, falls through to the general rules.
  if (settings.providerId == QLatin1String("lmstudio")) {
    const auto own = co_await lmStudioModelIds(std::move(client), settings, std::move(cancel), lmStudioConnect, lmStudioReceive);
    if (own && !own->isEmpty()) co_return own;
  }
  if (listingFailed) co_return std::nullopt;
  if (!listed.isEmpty()) co_return listed;
  if (isLocalRuntime(settings.providerId)) co_return QStringList();
  co_return std::nullopt;
}

} // namespace corvane
