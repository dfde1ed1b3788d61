/*
 * Integer arithmetic on context windows, shared by the fitters, plus the log line for a window
 * that is kept.
 */
#include "runtimes/fitting/context_windows.h"

#include "app/log/log.h"

#include <algorithm>

namespace corvane::runtimes {

// A need of 5000 gives (5000 + 4095) / 4096 = 2 steps, so 8192; a need of 0 still gives 4096.
qint64 targetWindow(qint64 need) { return std::max(kWindowStep, (need + kWindowStep - 1) / kWindowStep * kWindowStep); }

std::optional<qint64> admittedWindow(std::optional<qint64> bound, qint64 need) {
  if (!bound) return targetWindow(need);
  // The result may be off the step grid: bound 6000 and need 5000 give 6000, not 8192.
  const qint64 room = std::max(*bound, kWindowStep);
  if (room < need) return std::nullopt;
  return std::min(room, targetWindow(need));
}

std::optional<qint64> smallerBound(std::optional<qint64> a, std::optional<qint64> b) {
  if (a && b) return std::min(*a, *b);
  return a ? a : b;
}

void logReusedWindow(qint64 loaded, qint64 need, std::optional<qint64> bound, const QString& model) {
  LogFields fields = {CountLogField(QStringLiteral("loaded"), loaded), CountLogField(QStringLiteral("needed"), need)};
  if (bound) fields.append(CountLogField(QStringLiteral("bound"), *bound));
  fields.append(IdLogField(QStringLiteral("model"), model));
  Log::debug(QStringLiteral("[fit] reusing the loaded window"), fields);
}

} // namespace corvane::runtimes
