/*
 * Estimates how large an analysis run may grow and how long it may take, and words both as ranges.
 * estimateRun simulates the expansion twice, once cautiously and once generously; the node totals
 * become the component range, and the request totals times the pace become the duration range.
 * formatComponentRange takes its ends in either order, but formatDurationRange expects the low one
 * first.
 */
#include "analysis/runs/formats/run_estimate.h"

#include "analysis/runs/formats/number_formats.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane {

namespace {

// Seconds assumed per request while there is no usable pace; the two values widen the range of a
// first guess.
constexpr double kFirstGuessLowSeconds = 40;
constexpr double kFirstGuessHighSeconds = 80;
constexpr double kMinuteMs = 60'000;
constexpr double kHourMinutes = 60;
constexpr double kDayMinutes = 1'440;

struct Expansion {
  qint64 nodes = 1;     // the root
  qint64 requests = 0;  // one per expanded node
};

// Expands level by level: every node of a level asks for `perNode` children, and a level holds at
// most `base` shifted right by two, one and then no bits (at least 1 while `base` is above 0).
Expansion simulate(int levels, qint64 perNode, qint64 base) {
  Expansion expansion;
  // With 3 levels, 4 children and a base of 50 the caps are 12, 25 and 50; the levels add 4, 16
  // and 50 nodes, which makes 21 requests and 71 nodes.
  qint64 width = 1;
  for (int level = 0; level < levels && width > 0; ++level) {
    qint64 cap = base >> std::max(0, 2 - level);
    // A base of 1 to 3 would otherwise shift to 0 and end the growth at the first level. A base of
    // 0 keeps the cap at 0, so only the root is counted, with one request.
    if (cap < 1 && base > 0) cap = 1;
    // Compares by division, so the product is only computed where it can't exceed the cap and
    // can't overflow.
    const qint64 added = perNode > 0 && width > cap / perNode ? cap : std::min(width * perNode, cap);
    expansion.requests += width;
    expansion.nodes += added;
    width = added;
  }
  return expansion;
}

qint64 roundedMs(double ms) {
  const double rounded = std::round(ms);
  // As a double the maximum becomes 2^63, one above the largest qint64, so >= also catches the
  // value whose cast would be undefined.
  return rounded >= double(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max() : qint64(rounded);
}

QString hoursText(double hours) {
  return formatHours(hours) + (hours == 1 ? QStringLiteral(" hour") : QStringLiteral(" hours"));
}

} // namespace

QString formatComponentRange(qint64 lowNodes, qint64 highNodes) {
  const qint64 high = roundComponentCount(std::max(lowNodes, highNodes));
  const qint64 low = std::min(roundComponentCount(std::min(lowNodes, highNodes)), high);
  const QString unit = high == 1 ? QStringLiteral(" component") : QStringLiteral(" components");
  // Ends that meet after rounding become one figure: 21 and 22 give "20 components".
  if (low >= high) return groupThousands(high) + unit;
  return groupThousands(low) + u'–' + groupThousands(high) + unit;
}

QString formatDurationRange(qint64 lowMs, qint64 highMs) {
  const double low = double(lowMs) / kMinuteMs;
  const double high = double(highMs) / kMinuteMs;
  if (low >= kDayMinutes) return QStringLiteral("over a day");
  if (high <= kHourMinutes) {
    if (high < 1.5) return QStringLiteral("about a minute");
    const qint64 highMinutes = roundMinutes(high);
    const qint64 lowMinutes = std::min(highMinutes, roundMinutes(low));
    // 13 and 16 minutes both round to 15 and read "about 15 minutes".
    if (lowMinutes == highMinutes) return QStringLiteral("about ") + QString::number(highMinutes) + QStringLiteral(" minutes");
    return QString::number(lowMinutes) + u'–' + QString::number(highMinutes) + QStringLiteral(" minutes");
  }
  const double highHours = roundHours(high / kHourMinutes);
  const QString upper = high > kDayMinutes ? QStringLiteral("more than a day") : hoursText(highHours);
  if (low < kHourMinutes) {
    // 58 minutes would round to 60; the cap keeps the text below the hour that bounds this branch.
    const qint64 minutes = std::min<qint64>(roundMinutes(low), 55);
    return QString::number(minutes) + (minutes == 1 ? QStringLiteral(" minute") : QStringLiteral(" minutes")) +
           QStringLiteral(" to ") + upper;
  }
  if (high > kDayMinutes)
    return QStringLiteral("over an hour (") + hoursText(roundHours(low / kHourMinutes)) + QStringLiteral(" to more than a day)");
  const double lowHours = std::min(roundHours(low / kHourMinutes), highHours);
  // 125 and 170 minutes round to 2 and 3 hours and give "over an hour (2–3 hours)"; 125 and 130
  // both round to 2 and fall through to the "about" form.
  if (lowHours != highHours) return QStringLiteral("over an hour (") + formatHours(lowHours) + u'–' + upper + u')';
  if (highHours != 1) return QStringLiteral("over an hour (about ") + upper + u')';
  return QStringLiteral("over an hour");
}

RunEstimate estimateRun(AnalysisDepth depth, const AnalysisLimits& limits, std::optional<double> paceSeconds, qint64 files) {
  files = std::max<qint64>(0, files);
  const QString stopAnyTime = QStringLiteral("You can stop at any point and keep what has been found.");
  if (files == 0) return {QStringLiteral("No source files were found here, so there is little to map. ") + stopAnyTime};

  const int levels = depthLevels(depth);
  // The low run takes half the files, rounded down, and at most 4 children a node; the high run
  // takes all files and at most 10. A negative limit counts as 0.
  const Expansion low = simulate(levels, std::clamp<qint64>(limits.maxChildrenPerNode, 0, 4), files / 2);
  const Expansion high = simulate(levels, std::clamp<qint64>(limits.maxChildrenPerNode, 0, 10), files);

  const qint64 requestsLow = std::min(low.requests, high.requests) + 1;
  // In double precision, as the figure always was: 11 requests give 13 after the ceiling.
  const double requestsHigh = std::ceil(double(std::max(low.requests, high.requests)) * 1.1) + 1;

  const bool timed = paceSeconds && std::isfinite(*paceSeconds) && *paceSeconds > 0;
  // A timed pace serves both ends, held between a second and an hour, so the spread then comes
  // from the request counts alone.
  const double secondsLow = timed ? std::clamp(*paceSeconds, 1.0, 3600.0) : kFirstGuessLowSeconds;
  const double secondsHigh = timed ? std::clamp(*paceSeconds, 1.0, 3600.0) : kFirstGuessHighSeconds;
  const qint64 lowMs = roundedMs(double(requestsLow) * secondsLow * 1000);
  const qint64 highMs = roundedMs(requestsHigh * secondsHigh * 1000);

  QString sentence = depthLabel(depth) + QStringLiteral(" depth over ") + formatFileCount(files) + QStringLiteral(": roughly ") +
                     formatComponentRange(low.nodes, high.nodes) + QStringLiteral(", ") + formatDurationRange(lowMs, highMs);
  if (!timed) sentence += QStringLiteral(" — a first guess: this model has not been timed on this machine yet");
  return {sentence + QStringLiteral(". ") + stopAnyTime};
}

} // namespace corvane
