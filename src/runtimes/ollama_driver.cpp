/*
 * Carries out the driver's operations as HTTP requests to an Ollama server, all through one shared
 * client, and leaves the reading of the replies to the functions of ollama_replies. The list calls
 * share listModels, which lets errors through; its callers catch them, log them and answer with
 * false, an empty container or nothing. A caller therefore cannot tell a failed request from a
 * negative answer. downloadModel differs: it yields events as the reply streams in, and throws
 * when the request or the stream breaks.
 */
#include "runtimes/ollama_driver.h"

#include "ai/providers/model_http.h"
#include "ai/providers/reach/endpoint_reach.h"
#include "ai/providers/request_paths.h"
#include "ai/providers/stream_line_splitter.h"
#include "app/log/log.h"
#include "runtimes/ollama_replies.h"
#include "runtimes/runtime_endpoints.h"

#include <nlohmann/json.hpp>

namespace corvane::runtimes {

namespace {

using namespace std::chrono_literals;

QUrl rootUrl(const QString& endpoint, const char* path) { return QUrl(normalizeBaseUrl(endpoint) + QLatin1String(path)); }

const HttpHeaders& jsonHeaders() {
  // Built once and static, so the reference stays valid however long a coroutine is suspended.
  static const HttpHeaders headers{{"Content-Type", "application/json"}};
  return headers;
}

// Built outside the coroutines: g++ 12 cannot keep a braced list of string literals in a
// coroutine frame.
QByteArray pullBody(const QString& model) {
  return QByteArray::fromStdString(nlohmann::ordered_json{{"name", model.toStdString()}, {"stream", true}}.dump());
}

// An empty prompt with a keep_alive of 0 makes Ollama drop the model without generating text.
// Streaming is off so that the reply is a single object, which readUnloadAcknowledged parses as a
// whole.
QByteArray unloadBody(const QString& model) {
  const nlohmann::ordered_json body = {{"model", model.toStdString()}, {"prompt", ""}, {"keep_alive", 0}, {"stream", false}};
  return QByteArray::fromStdString(body.dump());
}

QByteArray showBody(const QString& model) { return QByteArray::fromStdString(nlohmann::ordered_json{{"model", model.toStdString()}}.dump()); }

UrlLogField atField(const QString& endpoint) { return UrlLogField(QStringLiteral("at"), endpoint); }
IdLogField modelField(const QString& key, const QString& model) { return IdLogField(key, model); }
// Call it only inside a catch block; elsewhere there is no current exception to describe.
ErrorKindLogField errField() { return ErrorKindLogField(QStringLiteral("err"), std::current_exception()); }

// What an unload's warning says of its failure: the HTTP failure's kind and message, else the
// error's text form.
QString failureDescription(std::exception_ptr failure) {
  // Rethrowing lets the catch clauses sort the error by type. They are tried in order, so the HTTP
  // failure, which has the most to tell, stands first.
  try {
    std::rethrow_exception(failure);
  } catch (const HttpClientException& error) {
    // Trimming removes the space left over when the message is empty.
    return (enumName(error.failureKind()) + u' ' + error.message()).trimmed();
  } catch (const AppError& error) {
    return error.text();
  } catch (const std::exception& error) {
    return QString::fromUtf8(error.what());
  } catch (...) {
    return QStringLiteral("unknown failure");
  }
}

} // namespace

// Each request sets its own send and receive limits.
HttpClientOptions OllamaDriver::defaultOptions() { return modelHttpOptions(10s); }

OllamaDriver::OllamaDriver(HttpClientOptions options) : http_(std::make_shared<HttpClient>(std::move(options))) {}

// Takes a full URL because it serves both "/api/tags" and "/api/ps". HTTP errors and the reader's
// FormatException pass to the caller; a reply without a "models" list comes back as nothing, which
// the callers treat as an empty list.
QCoro::Task<std::optional<QList<OllamaModelEntry>>> OllamaDriver::listModels(QString url, std::chrono::milliseconds receive,
                                                                             std::shared_ptr<CancelToken> cancel) {
  const HttpResponse response = co_await http_->get(QUrl(url), HttpHeaders{}, std::move(cancel), {.receive = receive});
  co_return readOllamaModelList(response.body);
}

QCoro::Task<bool> OllamaDriver::isReachable(QString endpoint, std::shared_ptr<CancelToken> cancel) {
  if (!isSafeTransport(endpoint)) {
    Log::warn(QStringLiteral("[ollama] refused: cleartext to a public host"), {atField(endpoint)});
    co_return false;
  }
  try {
    // Success of the request is all that counts. The body is not read, so a server with no models
    // is reachable too.
    co_await http_->get(rootUrl(endpoint, "/api/tags"), HttpHeaders{}, std::move(cancel), {.receive = 3s});
    co_return true;
  } catch (...) {
    Log::debug(QStringLiteral("[ollama] runtime unreachable"), {atField(endpoint), errField()});
  }
  co_return false;
}

// False covers both a model that is not listed and a list that could not be fetched.
QCoro::Task<bool> OllamaDriver::isModelInstalled(QString endpoint, QString model, std::shared_ptr<CancelToken> cancel) {
  try {
    const auto entries = co_await listModels(rootUrl(endpoint, "/api/tags").toString(), 10s, std::move(cancel));
    // The listed name must be the first argument, because ollamaNamesMatch adds ":latest" only to
    // the second. Asking for "mistral" finds a listed "mistral:latest", but swapped arguments
    // would miss it.
    for (const OllamaModelEntry& entry : entries.value_or(QList<OllamaModelEntry>()))
      if (entry.name && ollamaNamesMatch(*entry.name, model)) co_return true;
  } catch (...) {
    Log::debug(QStringLiteral("[ollama] /api/tags failed while looking for a model"), {modelField(QStringLiteral("tag"), model), errField()});
  }
  co_return false;
}

// Entries lacking a name or a size are left out, and a name listed twice keeps its last size.
QCoro::Task<QMap<QString, qint64>> OllamaDriver::modelSizes(QString endpoint, std::shared_ptr<CancelToken> cancel) {
  QMap<QString, qint64> sizes;
  try {
    const auto entries = co_await listModels(rootUrl(endpoint, "/api/tags").toString(), 10s, std::move(cancel));
    for (const OllamaModelEntry& entry : entries.value_or(QList<OllamaModelEntry>()))
      if (entry.name && entry.size) sizes.insert(*entry.name, *entry.size);
  } catch (...) {
    Log::debug(QStringLiteral("[ollama] /api/tags failed reading sizes"), {errField()});
    // After an error the map is empty, never half filled.
    sizes.clear();
  }
  co_return sizes;
}

// Yields one event per readable line of the pull's reply and ends after the first event that
// carries an error or is finished. A body that ends before either also ends the generator, so
// success is known only from an event with finished set.
QCoro::AsyncGenerator<DownloadProgress> OllamaDriver::downloadModel(QString endpoint, QString model,
                                                                    std::shared_ptr<CancelToken> cancel) {
  const QUrl url = rootUrl(endpoint, "/api/pull");
  HttpResponse response;
  std::optional<HttpClientException> failed;
  try {
    // The cancel handle is copied here, not moved, because the last catch block asks it again.
    response = co_await http_->postStream(url, jsonHeaders(), pullBody(model), cancel,
                                          {.send = 30s, .receive = 2h});
  } catch (const HttpClientException& error) {
    Log::error(QStringLiteral("[ollama] pull failed"), {modelField(QStringLiteral("model"), model), atField(endpoint)},
               std::current_exception());
    failed = error;
  }
  if (failed) {
    const QString cause = failed->message().isEmpty() ? failed->text() : failed->message();
    // Keeps the kind, response, inner error and reason, so callers can still tell failures apart,
    // and adds which request failed. A cancel that breaks the opening request also leaves this
    // way, unlike one during the stream.
    throw HttpClientException(failed->failureKind(), QStringLiteral("POST %1 failed: %2").arg(shownUrl(url), cause),
                              failed->response(), failed->inner(), failed->reason());
  }

  // Pieces of the body can break anywhere, even inside a line. The splitter gathers them: a piece
  // holding two whole lines and the start of a third gives two events, and the rest waits for the
  // next piece.
  StreamLineSplitter splitter;
  auto pieces = response.bodyStream->pieces();
  try {
    for (auto it = co_await pieces.begin(); it != pieces.end(); co_await ++it) {
      splitter.append(*it);
      while (const std::optional<QByteArrayView> raw = splitter.nextLineBytes()) {
        const QByteArrayView line = raw->trimmed();
        if (line.isEmpty()) continue;
        auto read = readPullLine(line);
        if (const auto* unreadable = std::get_if<UnreadablePullLine>(&read)) {
          Log::debug(QStringLiteral("[ollama] unparseable pull line"), {TextLogField(QStringLiteral("err"), unreadable->why)});
          // One unreadable line does not end the pull.
          continue;
        }
        DownloadProgress event = std::get<DownloadProgress>(std::move(read));
        if (!event.error.isEmpty()) {
          Log::error(QStringLiteral("[ollama] pull reported an error"),
                     {modelField(QStringLiteral("model"), model), TextLogField(QStringLiteral("said"), event.error)});
          // An error reported by Ollama arrives inside a reply that began normally, so it is
          // handed over as the last event instead of being thrown.
          co_yield event;
          co_return;
        }
        // Copied before the yield, since the consumer has access to the event while this generator
        // is suspended and may change it.
        const bool finished = event.finished;
        co_yield event;
        if (finished) {
          Log::debug(QStringLiteral("[ollama] pull finished"), {modelField(QStringLiteral("model"), model)});
          co_return;
        }
      }
    }
  } catch (const HttpClientException& error) {
    // The caller's own cancel ends the stream quietly; every other break of the body is a failure.
    if (error.failureKind() != HttpFailureKind::cancelled || !cancel || !cancel->isCancelled()) throw;
  }
}

// Answers with an empty list without asking the server.
QCoro::Task<QList<ActiveDownload>> OllamaDriver::activeDownloads(QString endpoint) {
  Q_UNUSED(endpoint);
  co_return QList<ActiveDownload>();
}

// An empty list may mean nothing loaded, a refused endpoint or a failed request. ModelUnloader's
// sweep then finds nothing to unload here and moves on.
QCoro::Task<QStringList> OllamaDriver::residentModels(QString endpoint, std::shared_ptr<CancelToken> cancel) {
  if (!isSafeTransport(endpoint)) {
    Log::warn(QStringLiteral("[ollama] refusing a cleartext /api/ps"), {atField(endpoint)});
    co_return QStringList();
  }
  QStringList names;
  try {
    const auto entries = co_await listModels(rootUrl(endpoint, "/api/ps").toString(), 5s, cancel);
    for (const OllamaModelEntry& entry : entries.value_or(QList<OllamaModelEntry>()))
      if (entry.name) names.append(*entry.name);
  } catch (...) {
    Log::debug(QStringLiteral("[ollama] /api/ps failed"), {errField()});
    names.clear();
  }
  co_return names;
}

QCoro::Task<bool> OllamaDriver::unloadModel(QString endpoint, QString model, std::shared_ptr<CancelToken> cancel) {
  // A blank name is answered before any request is made.
  model = model.trimmed();
  if (model.isEmpty()) co_return false;
  if (!isSafeTransport(endpoint)) {
    Log::warn(QStringLiteral("[ollama] refusing a cleartext unload"), {atField(endpoint)});
    co_return false;
  }
  try {
    // These limits are wider than ModelUnloader's default of 6 seconds, so in a chase its cancel
    // normally comes first.
    const HttpResponse response =
        co_await http_->post(rootUrl(endpoint, "/api/generate"), jsonHeaders(), unloadBody(model), cancel, {.send = 5s, .receive = 15s});
    // A successful HTTP status is not enough; the reply itself must report done.
    if (readUnloadAcknowledged(response.body)) co_return true;
    Log::warn(QStringLiteral("[ollama] eviction was not acknowledged (reply did not report done)"), {modelField(QStringLiteral("model"), model)});
  } catch (...) {
    Log::warn(QStringLiteral("[ollama] eviction failed"),
              {modelField(QStringLiteral("model"), model), errField(),
               TextLogField(QStringLiteral("why"), failureDescription(std::current_exception()))});
  }
  co_return false;
}

QCoro::Task<PartialClearResult> OllamaDriver::removePartialDownload(QString endpoint, QString model) {
  Q_UNUSED(endpoint);
  Q_UNUSED(model);
  co_return PartialClearResult{.supported = false};
}

bool OllamaDriver::supportsDownloads(const QString& endpoint) const { return canDownloadModelsAt(QStringLiteral("ollama"), endpoint); }

// Nothing means refused, failed or not loaded. For a loaded model each fact can still be absent by
// itself, so test them separately.
QCoro::Task<std::optional<ResidentModelFacts>> OllamaDriver::residentFacts(QString endpoint, QString model) {
  if (!isSafeTransport(endpoint)) co_return std::nullopt;
  try {
    const auto entries = co_await listModels(rootUrl(endpoint, "/api/ps").toString(), 5s);
    for (const OllamaModelEntry& entry : entries.value_or(QList<OllamaModelEntry>()))
      if (entry.name && ollamaNamesMatch(*entry.name, model))
        co_return ResidentModelFacts{entry.contextLength, entry.size, entry.sizeVram};
  } catch (...) {
    Log::debug(QStringLiteral("[ollama] /api/ps failed for a model"), {modelField(QStringLiteral("tag"), model), errField()});
  }
  co_return std::nullopt;
}

QCoro::Task<std::optional<qint64>> OllamaDriver::kvBytesPerToken(QString endpoint, QString model) {
  if (!isSafeTransport(endpoint)) co_return std::nullopt;
  try {
    // Only the receive limit is set and no cancel handle is passed, so a caller cannot end this
    // request early.
    const HttpResponse response = co_await http_->post(rootUrl(endpoint, "/api/show"), jsonHeaders(),
                                                       showBody(model), nullptr, {.receive = 10s});
    // A FormatException from the reader is caught below, so a malformed reply also gives nothing.
    co_return readKvBytesPerToken(response.body);
  } catch (...) {
    Log::debug(QStringLiteral("[ollama] /api/show failed for a model"), {modelField(QStringLiteral("tag"), model), errField()});
  }
  co_return std::nullopt;
}

} // namespace corvane::runtimes
