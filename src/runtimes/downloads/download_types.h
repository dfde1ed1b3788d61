#pragma once

#include "runtimes/local_runtime_driver.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <chrono>
#include <optional>
#include <utility>

namespace corvane::runtimes {

// The duration from `b` to `a` (positive when `a` is later), in microseconds. Instants carry
// milliseconds, so the figure is a whole number of them.
std::chrono::microseconds timeBetween(const QDateTime& a, const QDateTime& b);
// `t` moved back by `d`. The result must lie within 100,000,000 days of the epoch; otherwise a
// RangeError naming "microsecondsSinceEpoch" is thrown.
QDateTime instantBefore(const QDateTime& t, std::chrono::microseconds d);

// One model in one runtime ("ollama", "lmstudio").
struct DownloadKey {
  QString model;
  QString runtimeId;
  bool operator==(const DownloadKey&) const = default;
  auto operator<=>(const DownloadKey& other) const {
    if (auto order = model.compare(other.model); order != 0) return order <=> 0;
    return runtimeId.compare(other.runtimeId) <=> 0;
  }
};

enum class DownloadStatus { queued, resolving, downloading, finalising, stalled, detached, completed, failed, canceled };
// "DownloadStatus.queued".
QString downloadStatusText(DownloadStatus status);
QString enumName(DownloadStatus status);

enum class DownloadOrigin { user, adoptedFromProbe };
QString downloadOriginText(DownloadOrigin origin);

// The byte counts of the last five seconds, for the rate and the time left.
class DownloadProgressSamples {
 public:
  static constexpr std::chrono::seconds kWindow{5};

  // Keeps the samples not older than the window before `at`, then appends this one.
  DownloadProgressSamples added(qint64 bytes, const QDateTime& at) const;
  // Bytes per second from the first to the last sample; none unless both time and bytes grew.
  std::optional<double> bytesPerSecond() const;
  // Whole seconds until `total` at the current rate; none when it cannot be told.
  std::optional<qint64> secondsRemaining(std::optional<qint64> done, std::optional<qint64> total) const;
  const QList<std::pair<qint64, QDateTime>>& samples() const { return samples_; }
  bool operator==(const DownloadProgressSamples&) const = default;

 private:
  QList<std::pair<qint64, QDateTime>> samples_;
};

// One (model, runtime) as the manager knows it. Replaced whole on every change.
struct ModelDownload {
  DownloadKey key;
  QString fetchName;
  QString endpoint;
  QString displayName;
  DownloadStatus status = DownloadStatus::queued;
  QString statusText;
  std::optional<qint64> bytesDone;
  std::optional<qint64> bytesTotal;
  std::optional<qint64> expectedBytes;
  std::optional<QString> progressText;
  std::optional<QString> errorMessage;
  std::optional<QString> errorDetail;
  DownloadOrigin origin = DownloadOrigin::user;
  // The manager holds a live transfer, which counts against the limit of running downloads.
  bool running = false;
  QDateTime startedAt;
  std::optional<QDateTime> lastProgressAt;
  std::optional<QString> partialPath;
  DownloadProgressSamples samples;

  bool isActive() const;
  bool operator==(const ModelDownload&) const = default;
};

// The manager's published state: the downloads in the order they were first recorded, and the
// keys waiting for a slot, first in first out.
struct DownloadRegistry {
  QList<ModelDownload> downloads;
  QList<DownloadKey> queue;

  const ModelDownload* find(const DownloadKey& key) const;
  bool operator==(const DownloadRegistry&) const = default;
};

struct DownloadPolicy {
  int maxRunning = 2;
  std::chrono::seconds stallAfter{120};
  std::chrono::seconds pollEvery{2};
};

struct InstalledModelsReport {
  bool reachable = false;
  // Catalogue model id to whether the runtime has it; empty when unreachable.
  QMap<QString, bool> installed;
  bool operator==(const InstalledModelsReport&) const = default;
};

} // namespace corvane::runtimes
