#pragma once

// What both share benchmarks need around the code they time: an application for the coroutines'
// event loop, a blocking wait for a task, and a key derivation that costs nothing (it costs the
// same for every file, so it is timed apart).
#include "sharing/share_file.h"
#include "support/await_task.h"

#include <QCoreApplication>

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

} // namespace corvane::bench
