/*
 * Talks to an LM Studio server through three routes: HTTP for the model inventory, the
 * command-line tool for downloads and unloads on this machine, and a socket for loads and for
 * unloads the tool did not manage. Most questions about models are answered from one inventory
 * lookup, which `heldInventory` wraps with an overall time limit. Work that touches local files or
 * the tool is confined to loopback endpoints. The driver keeps no record of what is loaded, so
 * each call asks the server again.
 */
#include "runtimes/lm_studio_driver.h"

#include "ai/providers/model_http.h"
#include "ai/providers/reach/endpoint_reach.h"
#include "ai/providers/request_paths.h"
#include "app/log/log.h"
#include "runtimes/lm_studio_partials.h"
#include "runtimes/lms_cli.h"
#include "runtimes/lms_downloader.h"
#include "runtimes/model_catalogue.h"
#include "runtimes/runtime_endpoints.h"

#include <QCoroFuture>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace corvane::runtimes {

namespace {

using namespace std::chrono_literals;

UrlLogField atField(const QString& endpoint) { return UrlLogField(QStringLiteral("at"), endpoint); }

// Lookups that sit on the way of a request are held to an overall limit as well as a receive
// limit: a server that trickles its reply cannot keep them longer.
constexpr auto kLookupLimit = 4s;

} // namespace

HttpClientOptions LmStudioDriver::defaultOptions() { return modelHttpOptions(10s); }

LmStudioDriver::LmStudioDriver(HttpClientOptions options, QProcessEnvironment environment, LmStudioLimits limits, ProcessRunner runner,
                               LmStudioSocket socket)
    : http_(std::make_shared<HttpClient>(std::move(options))),
      environment_(std::move(environment)),
      limits_(limits),
      runner_(runner),
      socket_(std::move(socket)) {}

// Tries two addresses in turn and returns the first reply that reads as an inventory. Null means
// neither gave one, which differs from an empty list: `isReachable` counts the latter as
// reachable. `receive` applies to each request, not to the pair.
QCoro::Task<std::optional<QList<LmStudioModelEntry>>> LmStudioDriver::inventory(QString endpoint, std::chrono::milliseconds receive,
                                                                                std::shared_ptr<CancelToken> cancel) {
  const QUrl addresses[] = {QUrl(normalizeBaseUrl(endpoint) + QStringLiteral("/api/v0/models")),
                            QUrl(apiRoot(endpoint) + QStringLiteral("/models"))};
  for (const QUrl& address : addresses) {
    try {
      const HttpResponse response = co_await http_->get(address, HttpHeaders{}, cancel, {.receive = receive});
      if (auto entries = readLmStudioInventory(response.body)) co_return entries;
    } catch (...) {
      // Cancellation ends the lookup without trying the second address; any other failure moves on
      // to it.
      if (cancel && cancel->isCancelled()) co_return std::nullopt;
    }
  }
  Log::debug(QStringLiteral("[lmstudio] no model inventory from either endpoint shape"),
             {CountLogField(QStringLiteral("failures"), 2)});
  co_return std::nullopt;
}

QCoro::Task<bool> LmStudioDriver::isReachable(QString endpoint, std::shared_ptr<CancelToken> cancel) {
  // Checked before any request goes out, so a refused endpoint is never contacted.
  if (!isSafeTransport(endpoint)) {
    Log::warn(QStringLiteral("[lmstudio] refused: cleartext to a public host"), {atField(endpoint)});
    co_return false;
  }
  const auto entries = co_await inventory(endpoint, 3s, std::move(cancel));
  co_return entries.has_value();
}

// Reports no sizes and sends no request.
QCoro::Task<QMap<QString, qint64>> LmStudioDriver::modelSizes(QString, std::shared_ptr<CancelToken>) { co_return QMap<QString, qint64>(); }

// A failed lookup answers false, the same as a model that is absent.
QCoro::Task<bool> LmStudioDriver::isModelInstalled(QString endpoint, QString model, std::shared_ptr<CancelToken> cancel) {
  const auto entries = co_await inventory(endpoint, 10s, std::move(cancel));
  for (const LmStudioModelEntry& entry : entries.value_or(QList<LmStudioModelEntry>()))
    if (lmStudioNamesMatch(entry.id, model)) co_return true;
  co_return false;
}

QCoro::AsyncGenerator<DownloadProgress> LmStudioDriver::downloadModel(QString endpoint, QString model,
                                                                      std::shared_ptr<CancelToken> cancel) {
  // For a remote endpoint the stream holds exactly one event, the refusal, and then ends; no tool
  // is started.
  if (!isLoopbackEndpoint(endpoint)) {
    DownloadProgress refusal;
    refusal.error = remoteLmStudioRefusal(endpointHost(endpoint), model);
    co_yield refusal;
    co_return;
  }
  // The reader's dropping the stream, or the handle firing, ends the tool; LM Studio's own
  // transfer goes on.
  auto download = downloadWithLms(runner_, environment_, model, limits_.downloadStall, std::move(cancel));
  for (auto event = co_await download.begin(); event != download.end(); co_await ++event) co_yield *event;
}

QCoro::Task<QList<ActiveDownload>> LmStudioDriver::activeDownloads(QString endpoint) {
  if (!isLoopbackEndpoint(endpoint)) co_return QList<ActiveDownload>();
  // The scan runs on a pool thread so the caller's thread is not blocked. It works on its own copy
  // of the environment and does not touch the driver.
  QFuture<QList<ActiveDownload>> scan = QtConcurrent::run([environment = environment_] { return scanPartialDownloads(environment); });
  co_return co_await scan;
}

QCoro::Task<std::optional<QList<LmStudioModelEntry>>> LmStudioDriver::heldInventory(QString endpoint,
                                                                                    std::shared_ptr<CancelToken> cancel) {
  // A separate token joins two reasons to stop, the timer and the caller's `cancel`, without ever
  // cancelling the caller's token. Either way the inventory comes back null.
  auto limit = CancelToken::create();
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, limit.get(), [limit] { limit->cancel(QStringLiteral("timed out")); });
  QMetaObject::Connection relay;
  if (cancel) {
    // A token that has already fired would not signal again, so its state is checked before
    // connecting.
    if (cancel->isCancelled()) co_return std::nullopt;
    relay = QObject::connect(cancel.get(), &CancelToken::cancelled, limit.get(), [limit](const QString& why) { limit->cancel(why); });
  }
  timer.start(kLookupLimit);
  // The same 4 s serve as receive limit and overall limit: two silent addresses could take 8 s
  // between them, but the timer ends the lookup at 4.
  auto entries = co_await inventory(endpoint, kLookupLimit, limit);
  // The caller's token may outlive this lookup, so the relay is removed. With no `cancel` the
  // connection is empty and this does nothing.
  QObject::disconnect(relay);
  co_return entries;
}

// An unanswered lookup gives an empty list, just as a server with nothing loaded does.
QCoro::Task<QStringList> LmStudioDriver::residentModels(QString endpoint, std::shared_ptr<CancelToken> cancel) {
  const auto entries = co_await heldInventory(endpoint, std::move(cancel));
  co_return residentIdsIn(entries.value_or(QList<LmStudioModelEntry>()));
}

QCoro::Task<LmStudioModelFacts> LmStudioDriver::modelFacts(QString endpoint, QString model) {
  const auto entries = co_await inventory(endpoint, 10s);
  co_return modelFactsIn(entries.value_or(QList<LmStudioModelEntry>()), model);
}

QCoro::Task<std::optional<QString>> LmStudioDriver::loadedNameFor(QString endpoint, QString model) {
  const auto entries = co_await heldInventory(endpoint, nullptr);
  co_return loadedNameIn(entries.value_or(QList<LmStudioModelEntry>()), model);
}

// Finds the name the model is loaded under, then tries the tool and after it the socket. True
// means one of them reported the model evicted; a blank name, a refused name or a cancellation
// gives false.
QCoro::Task<bool> LmStudioDriver::unloadModel(QString endpoint, QString model, std::shared_ptr<CancelToken> cancel) {
  if (model.trimmed().isEmpty()) co_return false;
  const auto entries = co_await heldInventory(endpoint, cancel);
  // A cancelled lookup looks like an empty inventory, so without this check it would be taken for
  // "nothing loaded matches" and the unload would go on.
  if (cancel && cancel->isCancelled()) co_return false;
  QString name = model;
  // No match is not final: the unload continues under the caller's name, since a failed lookup
  // ends up here too.
  if (const auto loaded = loadedNameIn(entries.value_or(QList<LmStudioModelEntry>()), model); !loaded) {
    Log::warn(QStringLiteral("[lmstudio] nothing loaded matches; evicting under that name"), {IdLogField(QStringLiteral("model"), model)});
  } else if (*loaded != model) {
    Log::debug(QStringLiteral("[lmstudio] model is loaded under a different name"),
               {IdLogField(QStringLiteral("tag"), model), IdLogField(QStringLiteral("loadedAs"), *loaded)});
    name = *loaded;
  }
  // The server's own name may read as an option as well as the user's.
  if (readsAsLmsOption(name)) {
    Log::warn(QStringLiteral("[lmstudio] refused a model name that reads as an option"), {IdLogField(QStringLiteral("model"), name)});
    co_return false;
  }
  // The tool is used for loopback endpoints only. Cancellation and success end the call here;
  // every other outcome falls through to the socket.
  if (isLoopbackEndpoint(endpoint)) {
    const LmsUnloadOutcome outcome = co_await unloadWithLms(runner_, environment_, name, limits_.cliUnload, cancel);
    if (outcome == LmsUnloadOutcome::canceled) co_return false;
    if (outcome == LmsUnloadOutcome::unloaded) {
      Log::debug(QStringLiteral("[lmstudio] evicted via the CLI"), {IdLogField(QStringLiteral("model"), name)});
      co_return true;
    }
  }
  if (cancel && cancel->isCancelled()) co_return false;
  const bool evicted = co_await socket_.unloadOverSocket(endpoint, name, limits_.socketUnload, cancel);
  if (evicted) Log::debug(QStringLiteral("[lmstudio] evicted over the socket API"), {IdLogField(QStringLiteral("model"), name)});
  else Log::warn(QStringLiteral("[lmstudio] not evicted by any route"), {IdLogField(QStringLiteral("model"), name)});
  co_return evicted;
}

QCoro::Task<SocketLoad> LmStudioDriver::loadModel(QString endpoint, QString model, int contextLength, std::shared_ptr<CancelToken> cancel) {
  const auto entry = findRecommendedModel(QStringLiteral("lmstudio"), model);
  // A catalogue entry with a positive load budget overrides the general limit; a budget of zero
  // counts as not set.
  const std::chrono::milliseconds budget = entry && entry->loadBudget.count() > 0 ? entry->loadBudget : limits_.load;
  Log::debug(QStringLiteral("[lmstudio] loading"), {IdLogField(QStringLiteral("model"), model), CountLogField(QStringLiteral("ctx"), contextLength)});
  co_return co_await socket_.loadOverSocket(endpoint, model, contextLength, budget, cancel);
}

QCoro::Task<PartialClearResult> LmStudioDriver::removePartialDownload(QString endpoint, QString model) {
  // Nothing is deleted for a remote endpoint; the result only says that the operation is
  // supported.
  if (!isLoopbackEndpoint(endpoint)) co_return PartialClearResult{.supported = true};
  // Runs on a pool thread like the scan, with the environment and model name copied in.
  QFuture<PartialClearResult> clearing =
      QtConcurrent::run([environment = environment_, model] { return clearPartialDownloads(environment, model); });
  co_return co_await clearing;
}

bool LmStudioDriver::supportsDownloads(const QString& endpoint) const {
  return canDownloadModelsAt(QStringLiteral("lmstudio"), endpoint);
}

} // namespace corvane::runtimes
