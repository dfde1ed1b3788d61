/*
 * Holds the progress value of embedding work and tells listeners about each change to it. The
 * notifier's methods copy the current value or build a fresh one, then go through `replace`, which
 * stamps the time, stores the value and emits `changed`. A stop callback lives beside the value
 * and is dropped as soon as a value that is not active is stored. The free functions turn a phase
 * into text and estimate the time left.
 */
#include "articles/search/embedding_progress.h"

#include <cmath>
#include <utility>

namespace corvane {

QString enumName(EmbeddingTaskPhase phase) {
  switch (phase) {
    case EmbeddingTaskPhase::idle:
      return QStringLiteral("idle");
    case EmbeddingTaskPhase::preparing:
      return QStringLiteral("preparing");
    case EmbeddingTaskPhase::indexing:
      return QStringLiteral("indexing");
    case EmbeddingTaskPhase::ranking:
      return QStringLiteral("ranking");
    case EmbeddingTaskPhase::done:
      return QStringLiteral("done");
    case EmbeddingTaskPhase::canceled:
      return QStringLiteral("canceled");
    case EmbeddingTaskPhase::error:
      return QStringLiteral("error");
  }
  return {};
}

// "indexing" becomes "Indexing"; an empty name gives an empty label, since `left` and `mid` accept
// an empty string.
QString phaseLabel(EmbeddingTaskPhase phase) {
  const QString name = enumName(phase);
  return name.left(1).toUpper() + name.mid(1);
}

bool EmbeddingProgress::working() const {
  return phase == EmbeddingTaskPhase::preparing || phase == EmbeddingTaskPhase::indexing ||
         phase == EmbeddingTaskPhase::ranking;
}

std::optional<std::chrono::seconds> remainingEstimate(const EmbeddingProgress& progress, const QDateTime& now) {
  // With `done` at zero there is no pace to measure and the division below would have no divisor.
  if (!progress.working() || !progress.startedAt || progress.done <= 0 || progress.total <= 0) return std::nullopt;
  const qint64 elapsed = progress.startedAt->msecsTo(now);
  // Also covers a clock set back since the start, which makes the difference negative.
  if (elapsed < 1) return std::nullopt;
  const double perNode = double(elapsed) / progress.done;
  // 20 of 50 nodes in 10000 ms is 500 ms per node, so the remaining 30 give 15 seconds.
  return std::chrono::seconds(std::llround((progress.total - progress.done) * perNode / 1000.0));
}

EmbeddingProgressToken EmbeddingProgressNotifier::start(int total, std::function<void()> stop) {
  const EmbeddingProgressToken token = ++holder_;
  EmbeddingProgress next;
  next.total = total;
  next.startedAt = QDateTime::currentDateTime();
  // Set before `replace` emits `changed`, so a listener that asks to stop at once reaches the new
  // task's callback. The previous holder's callback is dropped without being called.
  stop_ = std::move(stop);
  replace(std::move(next), EmbeddingTaskPhase::preparing, QStringLiteral("Preparing semantic index…"), true);
  return token;
}

void EmbeddingProgressNotifier::indexing(int done, int total, const std::optional<QString>& message) {
  // Starts from the current value so that `startedAt`, which the estimate needs, survives each
  // step.
  EmbeddingProgress next = value_;
  next.done = done;
  next.total = total;
  replace(std::move(next), EmbeddingTaskPhase::indexing,
          message.value_or(QStringLiteral("Indexing nodes %1/%2…").arg(done).arg(total)), true);
}

void EmbeddingProgressNotifier::ranking() {
  // Inactive although `working` still counts this phase: from here on `requestStop` does nothing.
  replace(value_, EmbeddingTaskPhase::ranking, QStringLiteral("Ranking results…"), false);
}

void EmbeddingProgressNotifier::finish() {
  replace(value_, EmbeddingTaskPhase::done, QStringLiteral("Semantic index ready"), false);
}

void EmbeddingProgressNotifier::cancel() {
  replace(value_, EmbeddingTaskPhase::canceled, QStringLiteral("Operation canceled"), false);
}

void EmbeddingProgressNotifier::fail(const QString& error) {
  EmbeddingProgress next = value_;
  next.error = error;
  // Keeps the last message, so a view can still show which step the error interrupted.
  replace(std::move(next), EmbeddingTaskPhase::error, value_.message, false);
}

// Clears counts, times and error, but the token stays: `holder` still names the latest start.
void EmbeddingProgressNotifier::idle() { replace(EmbeddingProgress{}); }

void EmbeddingProgressNotifier::requestStop() {
  if (!value_.active) return;
  // Taken out first: the holder's stop usually ends in `cancel`, which drops it.
  if (const std::function<void()> stop = std::exchange(stop_, {})) stop();
  // Covers a holder without a callback and one whose callback returned before the task ended.
  if (value_.active) cancel();
}

void EmbeddingProgressNotifier::replace(EmbeddingProgress next, EmbeddingTaskPhase phase,
                                        std::optional<QString> message, bool active) {
  next.phase = phase;
  next.message = std::move(message);
  next.active = active;
  replace(std::move(next));
}

void EmbeddingProgressNotifier::replace(EmbeddingProgress next) {
  next.updatedAt = QDateTime::currentDateTime();
  // Cleared before the signal, so no listener sees an inactive value with a callback still
  // attached.
  if (!next.active) stop_ = {};
  value_ = std::move(next);
  emit changed();
}

} // namespace corvane
