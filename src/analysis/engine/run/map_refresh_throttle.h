#pragma once

#include <QtGlobal>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace corvane {

// A timer that fires once after it is started; starting it again replaces the wait. Tests hand
// the throttle one they fire by hand.
class OneShotTimer {
 public:
  virtual ~OneShotTimer() = default;
  virtual void start(std::chrono::milliseconds wait, std::function<void()> fired) = 0;
  virtual void cancel() = 0;
};
// A QTimer on the thread that makes it.
std::unique_ptr<OneShotTimer> makeOneShotTimer();

// Keeps an open map from reloading after every write of a run: the first update refreshes at
// once and starts a wait that grows with the sheet; updates during the wait are kept (the latest
// node count decides the next wait) and refresh once when it ends.
class MapRefreshThrottle {
 public:
  MapRefreshThrottle(std::function<void()> refresh, std::unique_ptr<OneShotTimer> timer);

  // 250 ms plus 250 ms for every whole 500 nodes, at most 2 s.
  static std::chrono::milliseconds intervalFor(qsizetype nodeCount);

  void update(qsizetype nodeCount);
  // Refreshes at once when an update waits.
  void flush();
  // Drops what waits; later updates do nothing.
  void close();
  bool closed() const { return closed_; }

 private:
  void refreshAndWait(qsizetype nodeCount);
  void fired();

  std::function<void()> refresh_;
  std::unique_ptr<OneShotTimer> timer_;
  bool waiting_ = false;
  std::optional<qsizetype> pending_;
  bool closed_ = false;
};

} // namespace corvane
