#pragma once

#include "ai/providers/local_model_state.h"
#include "ai/providers/reply_decoder.h"
#include "ai/providers/request_bodies.h"
#include "ai/providers/retry_loop.h"
#include "platform/cancel_token.h"
#include "platform/http_client.h"

#include <QCoroAsyncGenerator>
#include <QCoroTask>
#include <QSslConfiguration>

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

// Chooses the context window of a local runtime for the tokens a request needs; throws
// PromptTooLarge when none can hold it. A cancel ends the request as stopped.
using ContextFitter = std::function<QCoro::Task<ContextFit>(int tokensNeeded, const AiSettings& settings,
                                                           std::shared_ptr<CancelToken> cancel)>;

// The collaborators of a client, chosen for its provider when the client is built.
struct AiClientParts {
  RecommendedModelLookup catalogue;
  ContextFitter fitter;
  std::shared_ptr<ModelActivityRegistry> activities;
  std::shared_ptr<TokenUsageCounter> usage;
  std::shared_ptr<LastLoadedLocalModel> lastLoaded;
  // The learned output ceiling and its reset, used by Anthropic requests.
  std::function<std::optional<int>(const AiSettings&)> outputLimit;
  std::function<void(const AiSettings&)> outputCapNotice;
  std::optional<QSslConfiguration> tls;
  JitterSource jitter = randomJitter();
  RetryTimer timer = eventLoopTimer();
};

// Remembers a local runtime's model as the one in use (for the unload at exit), and forgets it
// for any other provider; given before every request to a model.
void giveModelInUseNotice(const AiClientParts& parts, const AiSettings& settings);

// The one model-provider client for the current AI settings. A request in flight holds the client
// it started with, so replacing the client on a settings change never cuts it short.
class AiClient : public std::enable_shared_from_this<AiClient> {
 public:
  static std::shared_ptr<AiClient> create(AiSettings settings, AiClientParts parts);

  const AiSettings& settings() const { return settings_; }
  const AiClientParts& parts() const { return parts_; }

  // The streamed reply. Dropping the stream closes the connection.
  QCoro::AsyncGenerator<ReplyDelta> stream(std::shared_ptr<CancelToken> cancel, AiFeature purpose, QList<RequestMessage> messages,
                                           std::optional<nlohmann::ordered_json> tools = std::nullopt,
                                           std::optional<ContextFit> fit = std::nullopt);
  // Text and reasoning only: empty deltas and tool pieces are not passed on.
  QCoro::AsyncGenerator<ReplyDelta> streamText(std::shared_ptr<CancelToken> cancel, AiFeature purpose, QList<RequestMessage> messages);
  // The whole text of one non-streamed reply.
  QCoro::Task<QString> requestSearchTerms(QList<RequestMessage> messages, std::shared_ptr<CancelToken> cancel = nullptr);

 private:
  AiClient(AiSettings settings, AiClientParts parts);

  struct Prepared;
  // Generators start on their first read, so each request takes its share of the client here.
  static QCoro::AsyncGenerator<ReplyDelta> streamWith(std::shared_ptr<AiClient> self, std::shared_ptr<CancelToken> cancel,
                                                      AiFeature purpose, QList<RequestMessage> messages,
                                                      std::optional<nlohmann::ordered_json> tools, std::optional<ContextFit> fit);
  static QCoro::AsyncGenerator<ReplyDelta> textOf(QCoro::AsyncGenerator<ReplyDelta> deltas);
  static QCoro::Task<QString> searchTermsWith(std::shared_ptr<AiClient> self, QList<RequestMessage> messages,
                                              std::shared_ptr<CancelToken> cancel);
  QCoro::Task<Prepared> prepare(std::shared_ptr<CancelToken> cancel, AiFeature purpose, QList<RequestMessage> messages,
                                std::optional<nlohmann::ordered_json> tools, std::optional<ContextFit> fit, bool stream);
  static QCoro::AsyncGenerator<ReplyDelta> streamAttempt(std::shared_ptr<AiClient> self, std::shared_ptr<const Prepared> request,
                                                         std::shared_ptr<CancelToken> cancel);
  static QCoro::Task<QString> wholeAttempt(std::shared_ptr<AiClient> self, std::shared_ptr<const Prepared> request,
                                           std::shared_ptr<CancelToken> cancel);
  HttpClientOptions httpOptions() const;
  RetryPolicy retryPolicy(const LogFields& fields, std::shared_ptr<CancelToken> cancel) const;
  void reportUsage(qint64 input, qint64 output) const;

  AiSettings settings_;
  AiClientParts parts_;
  // One transport for all requests of these settings, so its connections and worker are reused.
  std::unique_ptr<HttpClient> http_;
};

} // namespace corvane
