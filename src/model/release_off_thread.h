#pragma once

#include <QThreadPool>

#include <utility>

namespace corvane {

// Drops `held` on a worker thread: freeing a sheet's worth of nodes, which the last reference to a
// replaced document or edge layer does, takes milliseconds the next frame need not wait for. For
// values whose parts are shared by atomic counts only, and that no one else touches.
template <class T>
void releaseOffThread(T held) {
  QThreadPool::globalInstance()->start([held = std::move(held)]() mutable { held = T(); });
}

} // namespace corvane
