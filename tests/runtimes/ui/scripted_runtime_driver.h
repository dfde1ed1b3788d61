/*
 * Provides a runtime driver without a runtime behind it, plus two helpers that build its download
 * events. Its public fields are read on each call, so a test can change the answers midway.
 */
#pragma once

#include "runtimes/local_runtime_driver.h"

#include <QCoroTimer>
#include <QMap>
#include <QSet>

#include <chrono>

namespace corvane::runtimes::test {

// A runtime whose answers the test sets: what it holds, whether it answers, and for each model
// the events of its download, after which the transfer goes on until it is stopped.
class ScriptedRuntimeDriver : public LocalRuntimeDriver {
 public:
  bool reachable = true;
  QMap<QString, qint64> installed;
  QMap<QString, QList<DownloadProgress>> pulls;
  bool downloads = true;
  int pullsStarted = 0;

  QCoro::Task<bool> isReachable(QString, std::shared_ptr<CancelToken>) override { co_return reachable; }
  // An unreachable runtime gives the same empty map as one that holds nothing; only isReachable()
  // tells them apart.
  QCoro::Task<QMap<QString, qint64>> modelSizes(QString, std::shared_ptr<CancelToken>) override { co_return reachable ? installed : QMap<QString, qint64>(); }
  QCoro::Task<bool> isModelInstalled(QString, QString model, std::shared_ptr<CancelToken>) override { co_return reachable && installed.contains(model); }
  QCoro::AsyncGenerator<DownloadProgress> downloadModel(QString, QString model, std::shared_ptr<CancelToken> cancel) override {
    ++pullsStarted;
    // A model without a script gives an empty list and goes straight to the waiting loop. The
    // token is first looked at there, after the last event.
    for (DownloadProgress event : pulls.value(model)) {
      co_await QCoro::sleepFor(std::chrono::milliseconds(5));
      co_yield event;
      // An error ends the transfer at once, so later events in the script are not sent.
      if (!event.error.isEmpty()) co_return;
    }
    while (!cancel->isCancelled()) co_await QCoro::sleepFor(std::chrono::milliseconds(10));
  }
  QCoro::Task<QList<ActiveDownload>> activeDownloads(QString) override { co_return {}; }
  QCoro::Task<QStringList> residentModels(QString, std::shared_ptr<CancelToken>) override { co_return {}; }
  QCoro::Task<bool> unloadModel(QString, QString, std::shared_ptr<CancelToken>) override { co_return false; }
  QCoro::Task<PartialClearResult> removePartialDownload(QString, QString) override { co_return PartialClearResult{}; }
  bool supportsDownloads(const QString&) const override { return downloads; }
};

// Leaves the error empty, which keeps the transfer going.
inline DownloadProgress bytesEvent(qint64 done, qint64 total) {
  DownloadProgress event;
  event.step = QStringLiteral("pulling ab");
  event.bytesDone = done;
  event.bytesTotal = total;
  return event;
}

inline DownloadProgress errorEvent(QString error) {
  DownloadProgress event;
  event.error = std::move(error);
  return event;
}

} // namespace corvane::runtimes::test
