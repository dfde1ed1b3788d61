/*
 * Runs model downloads as a state machine over registry_, whose records are replaced whole through
 * store and announced through publish. A request gets a record and a Waiter, then runs or queues;
 * run hands the driver's stream to follow, which feeds the events to progressStep and the stream's
 * end or error to its own step. A finished transfer goes through confirm before it counts as
 * completed, and steps that free a slot call pumpQueue afterwards. Transfers without a live stream
 * here are detached or stalled and are followed by poll. Code that resumes after a wait checks
 * that the manager still exists and is alive, and reads the record again before changing it.
 */
#include "runtimes/downloads/model_download_manager.h"

#include "ai/providers/provider_catalogue.h"
#include "app/log/fire_and_forget.h"
#include "app/log/log.h"
#include "runtimes/failure_text.h"
#include "runtimes/byte_size_text.h"
#include "runtimes/model_catalogue.h"
#include "runtimes/one_shot.h"
#include "runtimes/runtime_endpoints.h"

#include <QCoreApplication>
#include <QTimer>


namespace corvane::runtimes {

namespace {

// cancel compares against this id: a transfer in this runtime is detached and then polled, while
// one in another runtime is marked canceled.
const QString kLmStudio = QStringLiteral("lmstudio");

QString runtimeName(const QString& runtimeId) { return providerPresetById(runtimeId).label; }

IdLogField modelField(const QString& model) { return IdLogField(QStringLiteral("model"), model); }


// Confirm and the end of a stream leave records in these states alone, so a late answer cannot
// overwrite a cancel or a failure.
bool finishedStatus(DownloadStatus status) {
  return status == DownloadStatus::completed || status == DownloadStatus::failed || status == DownloadStatus::canceled;
}

// The states that poll follows: no stream is read here, and progress comes from the runtime's own
// list of transfers.
bool watchedStatus(DownloadStatus status) { return status == DownloadStatus::detached || status == DownloadStatus::stalled; }

const QString kOllamaCanceledText = QStringLiteral(
    "Canceled. Ollama keeps the layers it already fetched, so downloading again resumes rather than starting over.");
const QString kDetachedText = QStringLiteral(
    "Not watching. The transfer belongs to LM Studio and is still running \u2014 Reattach to follow it again, or cancel it in "
    "LM Studio's Downloads panel.");

} // namespace

// One pending true-or-false answer.
struct ModelDownloadManager::Waiter {
  // Empty until the first answer, which is how resolve tells a first call from a repeated one.
  std::optional<bool> result;
  OneShot shot;

  // The first answer wins and later ones are ignored. The result is stored before the shot fires,
  // so a caller that resumes finds it set.
  void resolve(bool value) {
    if (result) return;
    result = value;
    shot.fire();
  }
};

// The returned timer is both the schedule and its owner: destroying it ends the ticks. The first
// tick comes one period after the start, not at once.
DownloadTicker timerTicker() {
  return [](std::chrono::milliseconds period, std::function<void()> tick) -> std::unique_ptr<QObject> {
    auto timer = std::make_unique<QTimer>();
    QObject::connect(timer.get(), &QTimer::timeout, timer.get(), std::move(tick));
    timer->start(period);
    return timer;
  };
}

// `services.drivers` must be set by the caller. It defaults to null, and driverOf dereferences it
// without a check.
ModelDownloadManager::ModelDownloadManager(Services services, QObject* parent) : QObject(parent), services_(std::move(services)) {}

// dispose returns at once when it has already run, so an explicit call before destruction does no
// harm.
ModelDownloadManager::~ModelDownloadManager() { dispose(); }

LocalRuntimeDriver& ModelDownloadManager::driverOf(const QString& runtimeId) const { return services_.drivers->driverFor(runtimeId); }

// Static and given a shared waiter, so it touches no member of the manager after the wait. A null
// waiter, as for an active record whose waiter was already answered, gives false without waiting.
QCoro::Task<bool> ModelDownloadManager::resultOf(std::shared_ptr<Waiter> waiter) {
  if (!waiter) co_return false;
  co_await waiter->shot.wait();
  co_return waiter->result.value_or(false);
}

// Replaces the record in place, so a download keeps its position in the list, and appends only a
// new key. A key stored twice before a publish is listed once in touched_. Nothing is announced
// until publish runs.
void ModelDownloadManager::store(ModelDownload download) {
  if (!touched_.contains(download.key)) touched_.append(download.key);
  for (ModelDownload& existing : registry_.downloads) {
    if (existing.key == download.key) {
      existing = std::move(download);
      return;
    }
  }
  registry_.downloads.append(std::move(download));
}

// Works on a copy, so `from` may be the registry's own record. Clearing `running` gives up the
// slot, but starting the next queued download is left to the caller.
void ModelDownloadManager::settle(const ModelDownload& from, DownloadStatus status, QString statusText) {
  ModelDownload next = from;
  next.status = status;
  next.statusText = std::move(statusText);
  next.running = false;
  next.errorMessage.reset();
  next.errorDetail.reset();
  store(std::move(next));
  publish();
}

void ModelDownloadManager::publish() {
  // The list is emptied before the signal goes out, so a slot that causes another store begins a
  // new list instead of adding to the one being delivered.
  const QList<DownloadKey> touched = std::exchange(touched_, {});
  if (alive_) emit changed(registry_, touched);
}

// Counts the records' flags, not the entries of running_. A download being confirmed has left
// running_ but keeps its flag, so it holds its slot until the runtime has answered.
int ModelDownloadManager::runningCount() const {
  return int(std::count_if(registry_.downloads.begin(), registry_.downloads.end(), [](const ModelDownload& d) { return d.running; }));
}

// The id tells a transfer from an earlier one for the same key. If transfer 4 is dropped and a
// retry starts transfer 5, the reader of 4 finds id 5 here and stops without touching the new
// record.
bool ModelDownloadManager::isCurrent(const DownloadKey& key, int transferId) const {
  const auto found = running_.constFind(key);
  return alive_ && found != running_.constEnd() && found->id == transferId;
}

std::shared_ptr<ModelDownloadManager::Waiter> ModelDownloadManager::newWaiter(const DownloadKey& key) {
  // A key has one waiter at a time. The caller of the replaced one is answered false, since
  // nothing else would resolve it.
  if (const auto old = waiters_.value(key)) old->resolve(false);
  auto waiter = std::make_shared<Waiter>();
  waiters_.insert(key, waiter);
  return waiter;
}

// Takes the waiter out of the map before answering it, so a second call for the key does nothing.
void ModelDownloadManager::resolveWaiter(const DownloadKey& key, bool result) {
  if (const auto waiter = waiters_.take(key)) waiter->resolve(result);
}

QCoro::Task<bool> ModelDownloadManager::start(QString endpoint, QString model, QString runtimeId) {
  const DownloadKey key{model, runtimeId};
  if (!alive_) co_return false;
  // An active download is not started twice. The caller joins its waiter and gets the same answer.
  if (const ModelDownload* existing = record(key); existing && existing->isActive()) {
    co_return co_await resultOf(waiters_.value(key));
  }
  // The catalogue supplies the name to fetch, the display name and the expected size. A model it
  // does not list is fetched and shown under the name given, with no expected size.
  const std::optional<RecommendedModel> entry = findRecommendedModel(runtimeId, model);
  ModelDownload download;
  download.key = key;
  download.fetchName = entry ? entry->modelId : model;
  download.displayName = entry ? entry->displayName : model;
  if (entry && entry->sizeBytes > 0) download.expectedBytes = entry->sizeBytes;
  download.endpoint = endpoint;
  download.status = DownloadStatus::queued;
  download.statusText = QStringLiteral("queued");
  download.origin = DownloadOrigin::user;
  download.startedAt = now();
  store(std::move(download));
  publish();
  // The waiter must exist before the next step, because both a refusal and a quick failure answer
  // it. Created later, it would miss that answer and the caller would go on waiting.
  const std::shared_ptr<Waiter> waiter = newWaiter(key);
  // A refused endpoint still leaves a record, now failed with the refusal as its message, and the
  // caller gets false.
  if (!canDownloadModelsAt(runtimeId, endpoint)) fail(key, remoteLmStudioRefusal(endpointHost(endpoint), model));
  else runOrQueue(key);
  co_return co_await resultOf(waiter);
}

// With a limit of 2 and one download running, the key starts now; with two running it joins the
// end of the queue. Its record already says queued, so only the queue changes here.
void ModelDownloadManager::runOrQueue(const DownloadKey& key) {
  if (runningCount() < services_.policy.maxRunning) {
    run(key);
    return;
  }
  registry_.queue.append(key);
  publish();
}

void ModelDownloadManager::run(const DownloadKey& key) {
  const ModelDownload* existing = record(key);
  if (!existing) return;
  ModelDownload next = *existing;
  next.status = DownloadStatus::resolving;
  next.statusText = QStringLiteral("preparing");
  next.running = true;
  next.errorMessage.reset();
  next.errorDetail.reset();
  // Stored with `running` set before the driver is called, so the slot is already taken if
  // anything during the start counts the running downloads.
  store(next);
  publish();
  RunningDownload transfer{++nextTransferId_, CancelToken::create(), std::make_shared<Waiter>()};
  // Must come before follow starts: its reader checks isCurrent on the first event and would leave
  // if the transfer were not registered yet.
  running_.insert(key, transfer);
  try {
    // The driver is looked up while the arguments are evaluated, so a failing lookup lands in the
    // catch below and fails the record instead of leaving it at preparing.
    fireAndForget(follow(QPointer<ModelDownloadManager>(this), key, transfer, &driverOf(key.runtimeId), next.fetchName, next.endpoint));
  } catch (...) {
    fail(key, failureText(std::current_exception(), QStringLiteral("Download failed.")));
  }
}

// Reads one transfer's stream to its end. It is static and holds the manager through a QPointer
// because it can outlive it; the driver is used only to open the stream.
QCoro::Task<> ModelDownloadManager::follow(QPointer<ModelDownloadManager> self, DownloadKey key, RunningDownload transfer,
                                           LocalRuntimeDriver* driver, QString fetchName, QString endpoint) {
  // Resolves `ended` on each way out of the coroutine, exceptions included. It is declared before
  // the stream and so destroyed after it, which means that cancel, waiting on `ended`, resumes
  // only once the stream is gone.
  struct Ended {
    std::shared_ptr<Waiter> waiter;
    ~Ended() { waiter->resolve(true); }
  } ended{transfer.ended};
  std::exception_ptr failure;
  {
    // Leaving this block drops the stream, which ends what the driver runs for it.
    auto stream = driver->downloadModel(endpoint, fetchName, transfer.token);
    try {
      for (auto event = co_await stream.begin(); event != stream.end(); co_await ++event) {
        // Checked before the event is applied, since the transfer may have been dropped or the
        // manager destroyed during the wait.
        if (!self || !self->isCurrent(key, transfer.id)) co_return;
        self->progressStep(key, *event);
        // Checked again because the step itself can drop the transfer, as a stalled or finished
        // event does. Leaving here also releases the stream.
        if (!self || !self->isCurrent(key, transfer.id)) co_return;
      }
    } catch (...) {
      failure = std::current_exception();
    }
  }
  if (!self || !self->isCurrent(key, transfer.id)) co_return;
  if (failure) self->streamErrorStep(key, failure);
  else self->streamEndStep(key);
}

// Removing the entry is what makes isCurrent false for the reader. The record is not touched, so
// its `running` flag still has to be cleared by the caller.
std::optional<ModelDownloadManager::RunningDownload> ModelDownloadManager::dropTransfer(const DownloadKey& key, bool stopStream) {
  const auto found = running_.find(key);
  if (found == running_.end()) return std::nullopt;
  RunningDownload transfer = *found;
  running_.erase(found);
  // Cancelled after the entry is erased, so a reader woken by the token already finds itself out
  // of date and does not report the stop as a failure.
  if (stopStream) transfer.token->cancel(QStringLiteral("canceled"));
  return transfer;
}

// The order of the tests decides the status: stalled beats an error, an error beats finished, and
// finished beats the byte counts. With 500 of 500 bytes and no finished flag the status is
// finalising; with 0 of 0 the total is not positive, so it is downloading. An event without any of
// these keeps the current status, except that a queued or watched record goes to resolving.
void ModelDownloadManager::progressStep(const DownloadKey& key, const DownloadProgress& event) {
  const ModelDownload* existing = record(key);
  if (!existing) return;
  const DownloadStatus current = existing->status;
  DownloadStatus status = current;
  if (event.stalled) status = DownloadStatus::stalled;
  else if (!event.error.isEmpty()) status = DownloadStatus::failed;
  else if (event.finished) status = DownloadStatus::completed;
  else if (event.bytesDone && event.bytesTotal && *event.bytesTotal > 0 && *event.bytesDone >= *event.bytesTotal)
    status = DownloadStatus::finalising;
  else if (event.bytesDone || !event.progressText.isEmpty()) status = DownloadStatus::downloading;
  else if (current == DownloadStatus::queued || current == DownloadStatus::resolving || watchedStatus(current))
    status = DownloadStatus::resolving;

  ModelDownload next = *existing;
  // An event without a count keeps the earlier one, so the shown progress does not vanish between
  // events.
  next.bytesDone = event.bytesDone ? event.bytesDone : existing->bytesDone;
  next.bytesTotal = event.bytesTotal ? event.bytesTotal : existing->bytesTotal;
  const QDateTime at = now();
  if (event.bytesDone) next.samples = existing->samples.added(*event.bytesDone, at);

  if (status == DownloadStatus::stalled) {
    // The token is not cancelled here. The reader finds its transfer gone after this step and
    // drops the stream itself.
    dropTransfer(key, false);
    next.status = DownloadStatus::stalled;
    if (!event.error.isEmpty()) next.statusText = event.error;
    next.running = false;
    store(std::move(next));
    publish();
    // Stalled is not the end of the download, but the caller is answered false now. Polling can
    // later update the record but does not answer a waiter.
    resolveWaiter(key, false);
    pumpQueue();
    startWatching(key.runtimeId, existing->endpoint);
    return;
  }
  if (status == DownloadStatus::failed) {
    // fail builds on the stored record, so byte counts carried by the failing event are not kept.
    fail(key, event.error.isEmpty() ? QStringLiteral("Download failed.") : event.error);
    return;
  }
  if (!event.step.isEmpty()) next.statusText = event.step;
  if (!event.progressText.isEmpty()) next.progressText = event.progressText;
  next.lastProgressAt = at;
  // A finished event is shown as finalising, because only the runtime's own answer in confirm
  // makes a record completed.
  next.status = status == DownloadStatus::completed ? DownloadStatus::finalising : status;
  store(std::move(next));
  publish();
  if (status == DownloadStatus::completed) fireAndForget(confirm(key));
}

void ModelDownloadManager::streamErrorStep(const DownloadKey& key, std::exception_ptr error) {
  // The user's Cancel stops the stream only after it has taken the transfer, so a stream whose
  // transfer is still current failed by itself.
  fail(key, failureText(error, QStringLiteral("Download failed.")));
}

// Covers streams that end without a finished event. After such an event confirm has already
// dropped the transfer, so follow returns before it gets here.
void ModelDownloadManager::streamEndStep(const DownloadKey& key) {
  const ModelDownload* existing = record(key);
  if (!existing || finishedStatus(existing->status) || watchedStatus(existing->status)) return;
  fireAndForget(confirm(key));
}

QCoro::Task<> ModelDownloadManager::confirm(DownloadKey key) {
  const ModelDownload* existing = record(key);
  if (!existing || finishedStatus(existing->status)) co_return;
  // Done before the wait, so the reader's next check fails and the same transfer does not lead to
  // a second confirmation.
  dropTransfer(key, false);
  QPointer<ModelDownloadManager> self(this);
  // Copied because the record may be replaced during the wait.
  const QString endpoint = existing->endpoint;
  bool installed = false;
  try {
    installed = co_await driverOf(key.runtimeId).isModelInstalled(endpoint, key.model);
  } catch (...) {
    // A runtime that cannot say has not shown the model: it counts as missing, as a driver that
    // cannot ask answers.
    Log::warn(QStringLiteral("[download] could not confirm the model is installed"),
              {modelField(key.model), ErrorKindLogField(QStringLiteral("err"), std::current_exception())});
  }
  if (!self || !alive_) co_return;
  existing = record(key);
  // A cancel during the wait has already settled the record, and then the runtime's answer is
  // ignored.
  if (!existing || finishedStatus(existing->status)) co_return;
  if (!installed) {
    fail(key, QStringLiteral("The download finished but %1 still reports %2 as missing. Try again, or check its Downloads panel for an error.")
                  .arg(runtimeName(key.runtimeId), key.model));
    co_return;
  }
  settle(*existing, DownloadStatus::completed, QStringLiteral("downloaded"));
  resolveWaiter(key, true);
  pumpQueue();
}

// The shared way to fail: stop the stream, store the error, answer the caller false, then hand on
// the slot. Status text and byte counts stay as they were. Without a transfer, as for a refused
// endpoint, the drop does nothing.
void ModelDownloadManager::fail(const DownloadKey& key, const QString& message) {
  const ModelDownload* existing = record(key);
  if (!existing) return;
  Log::error(QStringLiteral("[download] failed"), {modelField(key.model), TextLogField(QStringLiteral("said"), message)});
  dropTransfer(key, true);
  ModelDownload next = *existing;
  next.running = false;
  next.errorMessage = message;
  next.errorDetail = message;
  next.status = DownloadStatus::failed;
  store(std::move(next));
  publish();
  resolveWaiter(key, false);
  // Must follow the store that clears `running`. At a limit of 2 with two running, the count is
  // then 1 and the first queued key can start; earlier it would still be 2.
  pumpQueue();
}

// Loops because several slots may be free and because a start can fail at once and free its slot
// again. The count is read anew on each pass.
void ModelDownloadManager::pumpQueue() {
  while (alive_ && !registry_.queue.isEmpty()) {
    if (runningCount() >= services_.policy.maxRunning) return;
    // Taken off the queue before it runs, so a nested call made by a failing start cannot pick the
    // same key again.
    const DownloadKey key = registry_.queue.takeFirst();
    publish();
    run(key);
  }
}

QCoro::Task<> ModelDownloadManager::cancel(DownloadKey key) {
  const ModelDownload* existing = record(key);
  if (!existing || !alive_) co_return;
  // A queued download has no stream and holds no slot, so nothing is stopped and the queue need
  // not be pumped.
  if (existing->status == DownloadStatus::queued) {
    registry_.queue.removeAll(key);
    settle(*existing, DownloadStatus::canceled, QStringLiteral("Removed from the queue. Nothing had started."));
    resolveWaiter(key, false);
    co_return;
  }
  if (key.runtimeId == kLmStudio) {
    // The optional keeps its own copy of the transfer, so `ended` stays valid through the wait
    // although the entry has left running_.
    if (const std::optional<RunningDownload> transfer = dropTransfer(key, true)) {
      QPointer<ModelDownloadManager> self(this);
      // Waits until the reader has let go of the stream before the record becomes detached. The
      // record keeps its slot meanwhile, so no queued download starts early.
      co_await transfer->ended->shot.wait();
      if (!self || !alive_) co_return;
    }
    existing = record(key);
    if (!existing) co_return;
    const QString endpoint = existing->endpoint;
    // Detached rather than canceled, because the transfer goes on inside LM Studio. Polling then
    // takes over from the stream.
    settle(*existing, DownloadStatus::detached, kDetachedText);
    resolveWaiter(key, false);
    pumpQueue();
    startWatching(key.runtimeId, endpoint);
    co_return;
  }
  dropTransfer(key, true);
  settle(*existing, DownloadStatus::canceled, kOllamaCanceledText);
  resolveWaiter(key, false);
  pumpQueue();
}

// Ends the stream and the place in the queue but leaves the record and its waiter alone; callers
// settle the record themselves.
void ModelDownloadManager::stopWatchingKey(const DownloadKey& key) {
  dropTransfer(key, true);
  registry_.queue.removeAll(key);
}

QCoro::Task<bool> ModelDownloadManager::retry(DownloadKey key) {
  const ModelDownload* existing = record(key);
  if (!existing || !alive_) co_return false;
  // Clears leftovers first: a live stream would run beside the new one, and a key still in the
  // queue would be listed twice.
  stopWatchingKey(key);
  // Clears the old error and the `running` flag, so the record does not count against the limit
  // when runOrQueue looks for a slot. The byte counts are kept.
  settle(*existing, DownloadStatus::queued, QStringLiteral("queued"));
  const std::shared_ptr<Waiter> waiter = newWaiter(key);
  runOrQueue(key);
  co_return co_await resultOf(waiter);
}

QCoro::Task<PartialClearResult> ModelDownloadManager::deletePartialData(DownloadKey key, QString endpoint) {
  QPointer<ModelDownloadManager> self(this);
  // An active download is cancelled first, and that can wait on its stream, so the manager is
  // checked again before any member is used.
  if (const ModelDownload* existing = record(key); existing && existing->isActive()) {
    co_await cancel(key);
    if (!self) co_return PartialClearResult{};
  }
  stopWatchingKey(key);
  // The record's endpoint takes precedence over the one passed in, which serves only when there is
  // no record.
  if (const ModelDownload* existing = record(key)) endpoint = existing->endpoint;
  PartialClearResult result;
  try {
    result = co_await driverOf(key.runtimeId).removePartialDownload(endpoint, key.model);
  } catch (...) {
    Log::warn(QStringLiteral("[download] could not clear the partial file"),
              {modelField(key.model), ErrorKindLogField(QStringLiteral("err"), std::current_exception())});
    result = PartialClearResult{};
  }
  if (!self || !alive_) co_return result;
  const ModelDownload* existing = record(key);
  if (!existing) co_return result;
  const QString name = runtimeName(key.runtimeId);
  ModelDownload next = *existing;
  // One deleted file is enough for this branch, even if others were left. The counts and samples
  // start again from zero, so a later rate is not computed against bytes that are gone.
  if (!result.removed.isEmpty()) {
    next.status = DownloadStatus::canceled;
    next.statusText = QStringLiteral("Stopped, and the partly downloaded file was deleted. Downloading again starts from the beginning.");
    next.bytesDone = 0;
    next.progressText.reset();
    next.samples = DownloadProgressSamples();
    next.running = false;
  } else if (!result.left.isEmpty()) {
    next.running = false;
    // Uses the last known byte count for the message, or a general phrase when that cannot be
    // formatted as a size.
    const QString size = formatByteSize(existing->bytesDone).value_or(QStringLiteral("the partly downloaded file"));
    next.statusText = QStringLiteral("Stopped watching, but %1 is still on disk \u2014 %2 has the file open. Cancel the download in %2, then try Delete again.")
                          .arg(size, name);
  } else if (!result.supported) {
    next.running = false;
    next.statusText = QStringLiteral("%1 keeps its partly downloaded layers in a shared cache that cannot be cleared per model \u2014 it reuses "
                                     "them to resume, so downloading again picks up where this stopped.")
                          .arg(name);
  }
  // Stored and published also when none of the branches applied, so listeners hear that the
  // attempt is over.
  store(std::move(next));
  publish();
  Log::debug(QStringLiteral("[download] discarded partial data"),
             {modelField(key.model), CountLogField(QStringLiteral("files"), result.removed.size()),
              CountLogField(QStringLiteral("left"), result.left.size())});
  co_return result;
}

// Builds a record for a transfer found in the runtime. `running` keeps its default of false, so
// the record takes no slot and poll will follow it.
ModelDownload ModelDownloadManager::adopted(const ActiveDownload& transfer, const QString& runtimeId, const QString& endpoint) const {
  const std::optional<RecommendedModel> entry = findRecommendedModel(runtimeId, transfer.modelId);
  const QString name = runtimeName(runtimeId);
  // The limit is inclusive: at the default of 120 seconds, a last change 120 seconds ago gives
  // detached and 121 seconds gives stalled. poll draws the line at the same point.
  const bool fresh = timeBetween(now(), transfer.lastChange) <= services_.policy.stallAfter;
  ModelDownload download;
  download.key = {transfer.modelId, runtimeId};
  download.fetchName = entry ? entry->modelId : transfer.modelId;
  download.displayName = entry ? entry->displayName : transfer.modelId;
  if (entry && entry->sizeBytes > 0) download.expectedBytes = entry->sizeBytes;
  download.endpoint = endpoint;
  download.status = fresh ? DownloadStatus::detached : DownloadStatus::stalled;
  download.statusText = fresh ? QStringLiteral("Already downloading in %1. This app did not start it, so it can only be followed from here "
                                               "\u2014 cancel it in %1 if you want it stopped.")
                                    .arg(name)
                              : QStringLiteral("%1 B downloaded earlier. %2 is not writing to it now.").arg(transfer.bytesOnDisk).arg(name);
  download.origin = DownloadOrigin::adoptedFromProbe;
  download.bytesDone = transfer.bytesOnDisk;
  // The last change is the only time the transfer brings, so it serves as the start too; it is not
  // when the download began.
  download.startedAt = transfer.lastChange;
  download.lastProgressAt = transfer.lastChange;
  download.partialPath = transfer.partialPath;
  return download;
}

// Errors thrown by the driver are not caught here and reach the caller. A runtime that does not
// answer gives an empty report and adopts nothing.
QCoro::Task<InstalledModelsReport> ModelDownloadManager::refreshInventory(QString endpoint, QString runtimeId) {
  QPointer<ModelDownloadManager> self(this);
  LocalRuntimeDriver& driver = driverOf(runtimeId);
  const bool reachable = co_await driver.isReachable(endpoint);
  driver.noteReachability(endpoint, reachable);
  if (!reachable) co_return InstalledModelsReport{};
  InstalledModelsReport report{true, {}};
  const QMap<QString, qint64> sizes = co_await driver.modelSizes(endpoint);
  for (const RecommendedModel& entry : recommendedModelsFor(runtimeId)) {
    bool installed = sizes.contains(entry.modelId);
    // The size list answers for many models in one call, so the runtime is asked singly only about
    // those it does not contain.
    if (!installed) installed = co_await driver.isModelInstalled(endpoint, entry.modelId);
    report.installed.insert(entry.modelId, installed);
  }
  const QList<ActiveDownload> transfers = co_await driver.activeDownloads(endpoint);
  if (!self || !alive_) co_return report;
  bool adoptedAny = false;
  for (const ActiveDownload& transfer : transfers) {
    const DownloadKey key{transfer.modelId, runtimeId};
    const ModelDownload* existing = record(key);
    // A download running here can be in the runtime's list as well, and adopting it would
    // overwrite its live record. A model already installed needs no following. One outside the
    // catalogue has no entry in the report and counts as not installed.
    if ((existing && existing->running) || report.installed.value(transfer.modelId, false)) continue;
    store(adopted(transfer, runtimeId, endpoint));
    publish();
    adoptedAny = true;
  }
  if (adoptedAny) startWatching(runtimeId, endpoint);
  co_return report;
}

void ModelDownloadManager::startWatching(const QString& runtimeId, const QString& endpoint) {
  if (!alive_) return;
  // There is one watch for the whole manager. The same target keeps its timer and rhythm; another
  // runtime or endpoint replaces it.
  if (watch_.subscription && watch_.runtimeId == runtimeId && watch_.endpoint == endpoint) return;
  watch_.subscription.reset();
  watch_.runtimeId = runtimeId;
  watch_.endpoint = endpoint;
  QPointer<ModelDownloadManager> self(this);
  watch_.subscription = services_.ticker(services_.policy.pollEvery, [self] {
    // Skips ticks while a listing is still awaited. At a 2 second period, a listing that takes 5
    // seconds lets the ticks in between pass, so polls do not overlap.
    if (self && !self->polling_) fireAndForget(self->poll());
  });
}

void ModelDownloadManager::stopWatching() {
  watch_.subscription.reset();
  watch_.runtimeId.clear();
  watch_.endpoint.clear();
}

QCoro::Task<> ModelDownloadManager::poll() {
  const QString runtimeId = watch_.runtimeId;
  // Reads the registry afresh on each call, once before the wait to see whether there is work and
  // once after it for the records to update.
  const auto watched = [this, runtimeId] {
    QList<DownloadKey> keys;
    for (const ModelDownload& download : registry_.downloads)
      if (download.key.runtimeId == runtimeId && !download.running && watchedStatus(download.status)) keys.append(download.key);
    return keys;
  };
  // Polling ends by itself here once no record of the runtime is detached or stalled;
  // startWatching begins it again.
  if (watched().isEmpty()) {
    stopWatching();
    co_return;
  }
  QPointer<ModelDownloadManager> self(this);
  polling_ = true;
  QList<ActiveDownload> listed;
  try {
    // A failed listing leaves `listed` empty, so no record changes and the next tick tries again.
    listed = co_await driverOf(runtimeId).activeDownloads(watch_.endpoint);
  } catch (...) {
    Log::debug(QStringLiteral("[download] could not list the runtime's transfers"),
               {ErrorKindLogField(QStringLiteral("err"), std::current_exception())});
  }
  if (!self) co_return;
  // Reached after success and failure alike, as the catch lets the error end there. Left set, it
  // would block later ticks.
  polling_ = false;
  if (!alive_) co_return;
  QMap<QString, ActiveDownload> byModel;
  for (const ActiveDownload& transfer : listed) byModel.insert(transfer.modelId, transfer);
  const QDateTime at = now();
  bool changedAny = false;
  // The records are read again: the wait may have changed them.
  for (const DownloadKey& key : watched()) {
    const auto found = byModel.constFind(key.model);
    // A transfer the runtime no longer lists keeps its last status and counts.
    if (found == byModel.constEnd()) continue;
    ModelDownload next = *record(key);
    // Works in both directions: with the default 120 seconds, a last change 130 seconds ago makes
    // the record stalled, and a later one 10 seconds ago makes it detached again.
    next.status = timeBetween(at, found->lastChange) > services_.policy.stallAfter ? DownloadStatus::stalled : DownloadStatus::detached;
    // A sample is added only when the count has moved, and a record without a count differs from
    // any number. The comparison must come before bytesDone is overwritten.
    if (next.bytesDone != found->bytesOnDisk) {
      next.samples = next.samples.added(found->bytesOnDisk, at);
      next.lastProgressAt = at;
    }
    next.bytesDone = found->bytesOnDisk;
    store(std::move(next));
    changedAny = true;
  }
  // One signal covers all records updated in this round.
  if (changedAny) publish();
}

// The records keep their last state and nothing is published. Clearing running_ makes isCurrent
// false for readers that are still unwinding.
void ModelDownloadManager::dispose() {
  if (!alive_) return;
  for (const RunningDownload& transfer : running_) transfer.token->cancel(QStringLiteral("disposed"));
  running_.clear();
  stopWatching();
  // Moved out first, so the loop does not depend on waiters_ while callers are being answered.
  const auto waiters = std::exchange(waiters_, {});
  for (const auto& waiter : waiters) waiter->resolve(false);
  alive_ = false;
}

} // namespace corvane::runtimes
