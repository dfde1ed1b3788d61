/*
 * Holds the logic behind the download records: arithmetic on instants, names for statuses and
 * origins, a sliding window of progress samples and the lookup in the registry. added() leaves its
 * sample set unchanged and returns a new one without the readings that fell out of the window.
 * bytesPerSecond() works from the first and last reading of a set, and secondsRemaining() builds
 * on that rate.
 */
#include "runtimes/downloads/download_types.h"

#include "app/log/errors.h"

#include <QTimeZone>

#include <cmath>
#include <limits>

namespace corvane::runtimes {

namespace {

// 100,000,000 days.
constexpr qint64 kInstantLimitMicros = 8'640'000'000'000'000'000LL;

} // namespace

// Positive when `a` is the later instant. The difference is taken in whole milliseconds, so the
// result is a multiple of 1,000 microseconds.
std::chrono::microseconds timeBetween(const QDateTime& a, const QDateTime& b) {
  return std::chrono::milliseconds(a.toMSecsSinceEpoch() - b.toMSecsSinceEpoch());
}

// Gives t minus d in whole milliseconds and throws RangeError beyond the limit on either side.
// From 10 ms, 1,500 microseconds back is 8,500, which gives 8 ms; from 0 ms, 1 microsecond back
// gives -1 ms, where plain division would give 0.
QDateTime instantBefore(const QDateTime& t, std::chrono::microseconds d) {
  // Wide arithmetic: neither the instant's microseconds nor the difference may wrap.
  const __int128 micros = __int128(t.toMSecsSinceEpoch()) * 1000 - __int128(d.count());
  // Checked before the cast below: the limit fits in 64 bits, so the narrowed value is exact.
  if (micros > kInstantLimitMicros || micros < -kInstantLimitMicros)
    throw RangeError(QStringLiteral("microsecondsSinceEpoch is out of range"));
  const qint64 whole = qint64(micros);
  // Towards the earlier millisecond, so the instant never lands after the exact one.
  const qint64 millis = whole >= 0 ? whole / 1000 : -((-whole + 999) / 1000);
  return QDateTime::fromMSecsSinceEpoch(millis, Qt::UTC);
}

QString enumName(DownloadStatus status) {
  switch (status) {
    case DownloadStatus::queued: return QStringLiteral("queued");
    case DownloadStatus::resolving: return QStringLiteral("resolving");
    case DownloadStatus::downloading: return QStringLiteral("downloading");
    case DownloadStatus::finalising: return QStringLiteral("finalising");
    case DownloadStatus::stalled: return QStringLiteral("stalled");
    case DownloadStatus::detached: return QStringLiteral("detached");
    case DownloadStatus::completed: return QStringLiteral("completed");
    case DownloadStatus::failed: return QStringLiteral("failed");
    case DownloadStatus::canceled: return QStringLiteral("canceled");
  }
  return {};
}

QString downloadStatusText(DownloadStatus status) { return QStringLiteral("DownloadStatus.") + enumName(status); }

QString downloadOriginText(DownloadOrigin origin) {
  return origin == DownloadOrigin::user ? QStringLiteral("DownloadOrigin.user") : QStringLiteral("DownloadOrigin.adoptedFromProbe");
}

DownloadProgressSamples DownloadProgressSamples::added(qint64 bytes, const QDateTime& at) const {
  const QDateTime oldest = instantBefore(at, kWindow);
  DownloadProgressSamples next;
  // The window is counted back from the new reading, not from the current time, and a sample
  // exactly on its edge is kept. Readings are expected in time order, as the rate takes the first
  // and last.
  for (const auto& sample : samples_)
    if (sample.second >= oldest) next.samples_.append(sample);
  next.samples_.append({bytes, at});
  return next;
}

// The average over the whole set: readings of 1,000,000 bytes and, two seconds later, 6,000,000
// give 2,500,000 bytes a second.
std::optional<double> DownloadProgressSamples::bytesPerSecond() const {
  if (samples_.size() < 2) return std::nullopt;
  const double seconds = double(timeBetween(samples_.last().second, samples_.first().second).count()) / 1'000'000.0;
  // Two readings at the same instant would divide by zero, and a clock set back would turn the
  // rate negative.
  if (seconds <= 0) return std::nullopt;
  const qint64 gained = samples_.last().first - samples_.first().first;
  // A count that stood still or fell gives no rate, so no time left is derived from it.
  if (gained <= 0) return std::nullopt;
  return double(gained) / seconds;
}

// With 1,000,000 of 6,000,000 bytes done at 2,500,000 a second, the result is 2. Nothing is
// returned once done has reached the total.
std::optional<qint64> DownloadProgressSamples::secondsRemaining(std::optional<qint64> done, std::optional<qint64> total) const {
  if (!done || !total || *done >= *total) return std::nullopt;
  const std::optional<double> rate = bytesPerSecond();
  if (!rate || *rate <= 0) return std::nullopt;
  return qint64(std::llround(double(*total - *done) / *rate));
}

// Defined by exclusion, so a status added to the enum counts as active until it is listed here.
bool ModelDownload::isActive() const {
  return status != DownloadStatus::completed && status != DownloadStatus::failed && status != DownloadStatus::canceled;
}

// A linear search in which the first match wins. The pointer leads into the downloads list, so it
// must not be kept across a change to that list.
const ModelDownload* DownloadRegistry::find(const DownloadKey& key) const {
  for (const ModelDownload& download : downloads)
    if (download.key == key) return &download;
  return nullptr;
}

} // namespace corvane::runtimes
