#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>

namespace corvane {

// Recomputes an elapsed-time label once a second while the label is shown. The owner formats the
// label; a tick after the label left the screen (hidden or destroyed) changes nothing.
class ElapsedTicker : public QObject {
  Q_OBJECT
 public:
  using Clock = std::function<QDateTime()>;
  using Show = std::function<void(std::chrono::milliseconds elapsed)>;

  ElapsedTicker(QWidget* label, QDateTime start, Show show, Clock clock = &QDateTime::currentDateTimeUtc);

  // One recomputation, as the timer gives it.
  void tick();
  bool running() const { return timer_.isActive(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> label_;
  QDateTime start_;
  Show show_;
  Clock clock_;
  QTimer timer_;
};

} // namespace corvane
