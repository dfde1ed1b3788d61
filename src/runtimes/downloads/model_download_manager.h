#pragma once

#include "runtimes/downloads/download_types.h"
#include "runtimes/local_runtime_driver.h"

#include <QCoroTask>
#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace corvane::runtimes {

// Calls `tick` once per `period` while the returned object lives.
using DownloadTicker = std::function<std::unique_ptr<QObject>(std::chrono::milliseconds period, std::function<void()> tick)>;
using DownloadClock = std::function<QDateTime()>;

// A timer of the event loop.
DownloadTicker timerTicker();

// The one place that fetches models into the local runtimes: one record per (model, runtime), at
// most `maxRunning` transfers over all runtimes with the rest queued, each transfer's progress
// turned into byte counts, a rate and the time left, the model confirmed with the runtime when a
// transfer ends. Transfers that LM Studio runs without this application are adopted from its
// partial files and followed by polling. Every change publishes a new registry.
class ModelDownloadManager : public QObject {
  Q_OBJECT
 public:
  struct Services {
    LocalRuntimeDrivers* drivers = nullptr;
    DownloadClock clock = [] { return QDateTime::currentDateTimeUtc(); };
    DownloadTicker ticker = timerTicker();
    DownloadPolicy policy;
  };

  explicit ModelDownloadManager(Services services, QObject* parent = nullptr);
  ~ModelDownloadManager() override;

  const DownloadRegistry& registry() const { return registry_; }

  // True once the model is installed. A key already active starts nothing and shares that
  // download's result, which is false at once for a stalled or detached one (those resume only
  // through `retry`).
  QCoro::Task<bool> start(QString endpoint, QString model, QString runtimeId);
  QCoro::Task<> cancel(DownloadKey key);
  // Queues an existing record again (Retry, Reattach); false at once without one.
  QCoro::Task<bool> retry(DownloadKey key);
  QCoro::Task<PartialClearResult> deletePartialData(DownloadKey key, QString endpoint);
  // What the runtime has of its catalogue models; adopts the transfers it runs by itself.
  QCoro::Task<InstalledModelsReport> refreshInventory(QString endpoint, QString runtimeId);
  // Stops every transfer and the polling and answers every waiting caller false. Steps still
  // waiting on a runtime change nothing afterwards.
  void dispose();
  bool isDisposed() const { return !alive_; }
  // Whether a poll of the watched transfers is scheduled.
  bool isWatching() const { return bool(watch_.subscription); }

 signals:
  // `touched`: the keys whose records were replaced since the last change; empty when only the
  // queue moved.
  void changed(const DownloadRegistry& registry, const QList<DownloadKey>& touched);

 private:
  struct Waiter;
  struct RunningDownload {
    int id = 0;
    std::shared_ptr<CancelToken> token;  // stops the transfer's stream
    std::shared_ptr<Waiter> ended;       // resolved when its reader has let go of the stream
  };
  struct Watch {
    QString runtimeId;
    QString endpoint;
    std::unique_ptr<QObject> subscription;
  };

  static QCoro::Task<bool> resultOf(std::shared_ptr<Waiter> waiter);
  static QCoro::Task<> follow(QPointer<ModelDownloadManager> self, DownloadKey key, RunningDownload transfer,
                              LocalRuntimeDriver* driver, QString fetchName, QString endpoint);

  LocalRuntimeDriver& driverOf(const QString& runtimeId) const;
  QDateTime now() const { return services_.clock(); }
  const ModelDownload* record(const DownloadKey& key) const { return registry_.find(key); }
  void store(ModelDownload download);
  // Stores `from` with that status and text, not running and without an error, and publishes.
  void settle(const ModelDownload& from, DownloadStatus status, QString statusText);
  void publish();
  int runningCount() const;
  bool isCurrent(const DownloadKey& key, int transferId) const;
  std::shared_ptr<Waiter> newWaiter(const DownloadKey& key);
  void resolveWaiter(const DownloadKey& key, bool result);
  // Starts now when a slot is free, else queues.
  void runOrQueue(const DownloadKey& key);
  void run(const DownloadKey& key);
  void pumpQueue();
  void progressStep(const DownloadKey& key, const DownloadProgress& event);
  void streamErrorStep(const DownloadKey& key, std::exception_ptr error);
  void streamEndStep(const DownloadKey& key);
  QCoro::Task<> confirm(DownloadKey key);
  void fail(const DownloadKey& key, const QString& message);
  // Forgets the key's transfer; with `stopStream` its stream is stopped too. The transfer, when
  // there was one.
  std::optional<RunningDownload> dropTransfer(const DownloadKey& key, bool stopStream);
  void stopWatchingKey(const DownloadKey& key);
  ModelDownload adopted(const ActiveDownload& transfer, const QString& runtimeId, const QString& endpoint) const;
  void startWatching(const QString& runtimeId, const QString& endpoint);
  void stopWatching();
  QCoro::Task<> poll();

  Services services_;
  DownloadRegistry registry_;
  QList<DownloadKey> touched_;
  QMap<DownloadKey, RunningDownload> running_;
  QMap<DownloadKey, std::shared_ptr<Waiter>> waiters_;
  Watch watch_;
  int nextTransferId_ = 0;
  bool alive_ = true;
  bool polling_ = false;
};

} // namespace corvane::runtimes
