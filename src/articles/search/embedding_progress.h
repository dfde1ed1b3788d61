#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace corvane {

enum class EmbeddingTaskPhase { idle, preparing, indexing, ranking, done, canceled, error };

QString enumName(EmbeddingTaskPhase phase);
// "Idle", "Preparing", ...: what the progress views show.
QString phaseLabel(EmbeddingTaskPhase phase);

// Progress of embedding a sheet's nodes and ranking them.
struct EmbeddingProgress {
  EmbeddingTaskPhase phase = EmbeddingTaskPhase::idle;
  int done = 0;  // nodes embedded
  int total = 0; // nodes to embed
  std::optional<QString> message;
  std::optional<QString> error;
  std::optional<QDateTime> startedAt;
  std::optional<QDateTime> updatedAt;
  bool active = false; // the task can still be cancelled

  // Preparing, indexing or ranking.
  bool working() const;

  bool operator==(const EmbeddingProgress&) const = default;
};

// How long the rest of the task will take at the pace so far: only while preparing, indexing or
// ranking, with a start, at least one of several nodes done and at least 1 ms gone by.
std::optional<std::chrono::seconds> remainingEstimate(const EmbeddingProgress& progress, const QDateTime& now);

// Names the task that started the progress: each `start` hands out a new one.
using EmbeddingProgressToken = quint64;

// The one embedding progress of the application. Every change replaces the whole value and stamps
// its update time. The task that starts the progress may leave a way to stop it, so that a view of
// the progress can ask the task itself to stop instead of only relabelling a task that runs on.
// A task that shares the progress with others (a background indexing) keeps the token its start
// gave and touches the progress only while `holder` still gives that token.
class EmbeddingProgressNotifier : public QObject {
  Q_OBJECT
 public:
  explicit EmbeddingProgressNotifier(QObject* parent = nullptr) : QObject(parent) {}

  const EmbeddingProgress& value() const { return value_; }

  // `stop` asks the task that now holds the progress to stop; it is dropped once the progress is no
  // longer active (ranking, finished, canceled, failed or idle) or another task starts.
  EmbeddingProgressToken start(int total, std::function<void()> stop = {});
  // The token of the latest start; 0 before the first.
  EmbeddingProgressToken holder() const { return holder_; }
  // Without a message: "Indexing nodes " done "/" total "…".
  void indexing(int done, int total, const std::optional<QString>& message = std::nullopt);
  void ranking();
  void finish();
  void cancel();
  void fail(const QString& error);
  void idle();

  // The user asked to stop the active task: the holder's stop runs, and the progress ends canceled
  // even when the holder left it active. Nothing while the progress is not active.
  void requestStop();

 signals:
  void changed();

 private:
  void replace(EmbeddingProgress next);
  void replace(EmbeddingProgress next, EmbeddingTaskPhase phase, std::optional<QString> message, bool active);

  EmbeddingProgress value_;
  std::function<void()> stop_;
  EmbeddingProgressToken holder_ = 0;
};

} // namespace corvane
