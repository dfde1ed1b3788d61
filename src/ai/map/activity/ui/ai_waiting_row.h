#pragma once

#include "app/frame/elapsed_ticker.h"

#include <QDateTime>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;

namespace corvane {

class ModelActivityElapsed;

// From how long without a reply the row says so: strictly past 9,999,999 µs.
bool slowReplyNudgeDue(std::chrono::microseconds elapsed);

// The row of a running request ("ai-waiting-row"): spinner, status, elapsed time and Stop; the
// retry note from the second attempt on, and after 10 s a nudge that nothing has come yet, with
// "Run diagnostics" when there is a way to run them. At 420 px or wider it is one row; narrower,
// the time and Stop go to a second row at the far end.
class AiWaitingRow : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    QString status;
    std::function<void()> stop;
    std::optional<int> attempt;
    std::optional<int> attempts;
    std::function<void()> diagnostics;
    // The run's start; without one the time counts from when the row is first shown.
    std::optional<QDateTime> start;
    ElapsedTicker::Clock clock = &QDateTime::currentDateTimeUtc;
  };

  explicit AiWaitingRow(Options options, QWidget* parent = nullptr);

  static constexpr int oneRowMinimumWidth = 420;
  bool isOneRow() const { return oneRow_; }
  // One recomputation of the elapsed time, as its timer gives it.
  void tick();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void arrange(bool oneRow);
  void showElapsed(std::chrono::milliseconds elapsed);

  QHBoxLayout* topRow_ = nullptr;
  QHBoxLayout* bottomRow_ = nullptr;
  ModelActivityElapsed* elapsed_ = nullptr;
  QPushButton* stop_ = nullptr;
  QWidget* nudge_ = nullptr;
  bool oneRow_ = true;
};

} // namespace corvane
