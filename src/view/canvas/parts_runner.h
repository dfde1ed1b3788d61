#pragma once

#include <QThread>
#include <QtGlobal>

#include <algorithm>
#include <functional>

namespace corvane {

// Runs `work(part)` for each of `parts` parts, possibly at once on several threads, and returns
// when all are done: the canvas hands its bands' threads (`runInParts`) to work split by shard.
using PartsRunner = std::function<void(int parts, const std::function<void(int part)>& work)>;

// How many parts a pass over `count` items is split into: one for every `perPart` (fewer cost more
// to hand out than they save), at least one, at most one a core.
inline int partsFor(qsizetype count, qsizetype perPart) {
  return int(std::clamp<qsizetype>(count / perPart, 1, QThread::idealThreadCount()));
}

} // namespace corvane
