#pragma once

// What both share benchmarks need around the code they time: an application for the coroutines'
// event loop, a blocking wait for a task, and a key derivation that costs nothing (it costs the
// same for every file, so it is timed apart).
#include "sharing/share_file.h"
#include "support/await_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace corvane::bench {

inline const QByteArray kShareKey(32, '\x11');

inline QCoreApplication& application() {
  static int argc = 1;
  static char name[] = "share_benchmark";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

template <typename T>
T wait(QCoro::Task<T> task) {
  application();
  return test::awaitTask(std::move(task));
}

inline ShareKeyDerivation fixedKey() {
  return [](QString, std::optional<QByteArray>, QByteArray, KdfCost) -> QCoro::Task<QByteArray> { co_return kShareKey; };
}

// The longest gap, in nanoseconds, between the 1 ms ticks of a timer on the UI thread while
// `work` runs there: how long the user would see the window stop answering.
template <typename Work>
qint64 longestUiStall(Work&& work) {
  QElapsedTimer clock;
  clock.start();
  qint64 last = 0;
  qint64 longest = 0;
  QTimer ticker;
  ticker.setInterval(1);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    longest = std::max(longest, now - last);
    last = now;
  });
  ticker.start();
  last = clock.nsecsElapsed();
  work();
  ticker.stop();
  return longest;
}

} // namespace corvane::bench
