#pragma once

#include "articles/search/embedding_progress.h"

#include <QDateTime>
#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QTimer;
class QToolButton;

namespace corvane {

class ClampedText;

// The compact view of the application's embedding progress ("embedding-progress-strip"): an icon
// for the phase, the message or error on one line, the time left while there is an estimate, a
// close button that asks the running task to stop, and while working a bar with the node count.
class EmbeddingProgressStrip : public QWidget {
  Q_OBJECT
 public:
  using Clock = std::function<QDateTime()>;

  explicit EmbeddingProgressStrip(EmbeddingProgressNotifier& progress, Clock clock = &QDateTime::currentDateTime,
                                  QWidget* parent = nullptr);

  // Shows the progress as it is now; the notifier's changes and, while there is an estimate, a
  // one-second timer call it.
  void refresh();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void showPhaseIcon(EmbeddingTaskPhase phase);

  EmbeddingProgressNotifier& progress_;
  Clock clock_;
  QLabel* icon_ = nullptr;
  ClampedText* text_ = nullptr;
  QLabel* remaining_ = nullptr;
  QToolButton* close_ = nullptr;
  QWidget* counts_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QLabel* count_ = nullptr;
  QTimer* ticker_ = nullptr;
};

} // namespace corvane
