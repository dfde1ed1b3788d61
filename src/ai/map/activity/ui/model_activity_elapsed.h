#pragma once

#include "app/frame/elapsed_ticker.h"

#include <QDateTime>
#include <QLabel>

#include <chrono>
#include <optional>

namespace corvane {

// The time a model activity has run, as H:MM:SS ("model-activity-elapsed"). It counts from
// `start` when given (a view rebuilt in the middle of a run goes on from the run's start), else
// from when it is first shown.
class ModelActivityElapsed : public QLabel {
  Q_OBJECT
 public:
  explicit ModelActivityElapsed(std::optional<QDateTime> start = std::nullopt,
                                ElapsedTicker::Clock clock = &QDateTime::currentDateTimeUtc, QWidget* parent = nullptr);

  std::chrono::milliseconds elapsed() const { return elapsed_; }
  // One recomputation, as the ticker's timer gives it.
  void tick();

 signals:
  void elapsedChanged(std::chrono::milliseconds elapsed);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void showElapsed(std::chrono::milliseconds elapsed);

  std::optional<QDateTime> start_;
  ElapsedTicker::Clock clock_;
  ElapsedTicker* ticker_ = nullptr;
  std::chrono::milliseconds elapsed_{0};
};

} // namespace corvane
