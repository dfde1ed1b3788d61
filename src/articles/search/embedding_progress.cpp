#include "articles/search/embedding_progress.h"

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

QString phaseLabel(EmbeddingTaskPhase phase) {
  const QString name = enumName(phase);
  return name.left(1).toUpper() + name.mid(1);
}

bool EmbeddingProgress::working() const {
  return phase == EmbeddingTaskPhase::preparing || phase == EmbeddingTaskPhase::indexing ||
         phase == EmbeddingTaskPhase::ranking;
}

void EmbeddingProgressNotifier::start(int total) {
  EmbeddingProgress next;
  next.total = total;
  next.startedAt = QDateTime::currentDateTime();
  replace(std::move(next), EmbeddingTaskPhase::preparing, QStringLiteral("Preparing semantic index…"), true);
}

void EmbeddingProgressNotifier::indexing(int done, int total, const std::optional<QString>& message) {
  EmbeddingProgress next = value_;
  next.done = done;
  next.total = total;
  replace(std::move(next), EmbeddingTaskPhase::indexing,
          message.value_or(QStringLiteral("Indexing nodes %1/%2…").arg(done).arg(total)), true);
}

void EmbeddingProgressNotifier::ranking() {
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
  replace(std::move(next), EmbeddingTaskPhase::error, value_.message, false);
}

void EmbeddingProgressNotifier::idle() { replace(EmbeddingProgress{}); }

void EmbeddingProgressNotifier::replace(EmbeddingProgress next, EmbeddingTaskPhase phase,
                                        std::optional<QString> message, bool active) {
  next.phase = phase;
  next.message = std::move(message);
  next.active = active;
  replace(std::move(next));
}

void EmbeddingProgressNotifier::replace(EmbeddingProgress next) {
  next.updatedAt = QDateTime::currentDateTime();
  value_ = std::move(next);
  emit changed();
}

} // namespace corvane
