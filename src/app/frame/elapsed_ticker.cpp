/*
 * Calls the owner's callback from a one-second timer that starts and stops with the label's Show
 * and Hide events, seen through an event filter.
 */
#include "app/frame/elapsed_ticker.h"

#include <QEvent>

namespace corvane {

ElapsedTicker::ElapsedTicker(QWidget* label, QDateTime start, Show show, Clock clock)
    : QObject(label), label_(label), start_(std::move(start)), show_(std::move(show)), clock_(std::move(clock)) {
  timer_.setInterval(std::chrono::seconds(1));
  connect(&timer_, &QTimer::timeout, this, &ElapsedTicker::tick);
  label->installEventFilter(this);
  // A label that is already visible sends no Show event now, so the timer has to start here.
  if (label->isVisible()) timer_.start();
}

void ElapsedTicker::tick() {
  if (!label_ || !label_->isVisible()) return;
  show_(std::chrono::milliseconds(start_.msecsTo(clock_())));
}

bool ElapsedTicker::eventFilter(QObject* watched, QEvent* event) {
  if (watched == label_) {
    if (event->type() == QEvent::Show) {
      // Refreshes at once, or the label would show an old time until the first timeout.
      tick();
      timer_.start();
    } else if (event->type() == QEvent::Hide) {
      timer_.stop();
    }
  }
  return QObject::eventFilter(watched, event);
}

} // namespace corvane
