#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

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

// The one embedding progress of the application. Every change replaces the whole value and stamps
// its update time.
class EmbeddingProgressNotifier : public QObject {
  Q_OBJECT
 public:
  explicit EmbeddingProgressNotifier(QObject* parent = nullptr) : QObject(parent) {}

  const EmbeddingProgress& value() const { return value_; }

  void start(int total);
  // Without a message: "Indexing nodes " done "/" total "…".
  void indexing(int done, int total, const std::optional<QString>& message = std::nullopt);
  void ranking();
  void finish();
  void cancel();
  void fail(const QString& error);
  void idle();

 signals:
  void changed();

 private:
  void replace(EmbeddingProgress next);
  void replace(EmbeddingProgress next, EmbeddingTaskPhase phase, std::optional<QString> message, bool active);

  EmbeddingProgress value_;
};

} // namespace corvane
