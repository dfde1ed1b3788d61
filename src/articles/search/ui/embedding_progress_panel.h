#pragma once

#include "articles/search/embedding_progress.h"

#include <QDateTime>
#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace corvane {

// The detail sheet "Embedding progress": phase, progress, elapsed and remaining time, status and
// error as label and value rows, and while the task is active "Cancel indexing", which runs the
// opening screen's cancel and closes the sheet. Elapsed ticks once a second while there is a start.
class EmbeddingProgressPanel : public QWidget {
  Q_OBJECT
 public:
  using Clock = std::function<QDateTime()>;

  EmbeddingProgressPanel(EmbeddingProgressNotifier& progress, std::function<void()> cancel,
                         Clock clock = &QDateTime::currentDateTime, QWidget* parent = nullptr);

  void refresh();

 signals:
  void closeRequested();

 private:
  // A label and value row; the value stays on one line.
  QLabel* addRow(const QString& label, const char* objectName);
  void showRow(QLabel* value, bool shown);

  EmbeddingProgressNotifier& progress_;
  std::function<void()> cancel_;
  Clock clock_;
  QWidget* rows_ = nullptr;
  QLabel* phase_ = nullptr;
  QLabel* progressText_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QLabel* elapsed_ = nullptr;
  QLabel* remaining_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* error_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QTimer* ticker_ = nullptr;
};

} // namespace corvane
