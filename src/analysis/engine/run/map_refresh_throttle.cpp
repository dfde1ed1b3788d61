/*
 * Spaces out calls to a refresh callback with a one-shot timer. An update either refreshes and
 * starts a wait, or is parked in pending_; when the wait ends, fired starts another round only if
 * a count is parked, so an idle throttle runs no timer.
 */
#include "analysis/engine/run/map_refresh_throttle.h"

#include <QTimer>

#include <algorithm>
#include <utility>

namespace corvane {

namespace {

class QtOneShotTimer final : public OneShotTimer {
 public:
  QtOneShotTimer() { timer_.setSingleShot(true); }

  void start(std::chrono::milliseconds wait, std::function<void()> fired) override {
    fired_ = std::move(fired);
    // Without this each start would add one more connection, and a single timeout would run the
    // callback several times.
    QObject::disconnect(connection_);
    connection_ = QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (fired_) fired_();
    });
    timer_.start(wait);
  }
  void cancel() override {
    timer_.stop();
    fired_ = nullptr;
  }

 private:
  QTimer timer_;
  QMetaObject::Connection connection_;
  std::function<void()> fired_;
};

} // namespace

std::unique_ptr<OneShotTimer> makeOneShotTimer() { return std::make_unique<QtOneShotTimer>(); }

MapRefreshThrottle::MapRefreshThrottle(std::function<void()> refresh, std::unique_ptr<OneShotTimer> timer)
    : refresh_(std::move(refresh)), timer_(std::move(timer)) {}

std::chrono::milliseconds MapRefreshThrottle::intervalFor(qsizetype nodeCount) {
  // Whole steps only: 1200 nodes give 2 steps and 750 ms, and 3500 or more reach the 2 s cap.
  // Negative counts are treated as 0.
  const qint64 steps = std::max<qint64>(0, nodeCount) / 500;
  return std::chrono::milliseconds(std::min<qint64>(250 + 250 * steps, 2'000));
}

void MapRefreshThrottle::update(qsizetype nodeCount) {
  if (closed_) return;
  if (waiting_) {
    pending_ = nodeCount;
    return;
  }
  refreshAndWait(nodeCount);
}

void MapRefreshThrottle::flush() {
  if (closed_ || !pending_) return;
  timer_->cancel();
  // No new wait starts here, so the next update refreshes at once.
  waiting_ = false;
  pending_.reset();
  if (refresh_) refresh_();
}

void MapRefreshThrottle::close() {
  closed_ = true;
  timer_->cancel();
  waiting_ = false;
  pending_.reset();
}

void MapRefreshThrottle::refreshAndWait(qsizetype nodeCount) {
  // Set before refresh_ runs, so an update made from inside the callback is parked instead of
  // recursing.
  waiting_ = true;
  timer_->start(intervalFor(nodeCount), [this] { fired(); });
  if (refresh_) refresh_();
}

void MapRefreshThrottle::fired() {
  waiting_ = false;
  if (closed_ || !pending_) return;
  const qsizetype count = *pending_;
  pending_.reset();
  refreshAndWait(count);
}

} // namespace corvane
