#pragma once

#include "view/canvas/parts_runner.h"

#include <QtGlobal>

#include <algorithm>
#include <atomic>

namespace corvane {

// How many entries from the first on are alike by `same(k)`, up to `count`: the first `k` for
// which `same` is false, else `count`. Each comparison of two large lists in step reads an entry
// of each (a cache miss apiece), so past a first `perPart` entries compared here the rest are
// compared by `run` in up to `mostParts` parts of at least `perPart` entries, each part stopping
// once an earlier one has found where the two part. `same` is called from several threads at once
// and must only read.
template <class Same>
qsizetype alikeInStep(qsizetype count, const Same& same, qsizetype perPart, int mostParts, const PartsRunner& run) {
  qsizetype k = 0;
  for (const qsizetype first = std::min(count, perPart); k < first; ++k)
    if (!same(k)) return k;
  const qsizetype rest = count - k;
  const int parts = int(std::clamp<qsizetype>(rest / std::max<qsizetype>(perPart, 1), 1, std::max(mostParts, 1)));
  if (parts <= 1) {
    while (k < count && same(k)) ++k;
    return k;
  }
  std::atomic<qsizetype> parted{count};
  run(parts, [&](int part) {
    const qsizetype from = k + rest * part / parts;
    const qsizetype to = k + rest * (part + 1) / parts;
    for (qsizetype at = from; at < to; ++at) {
      if ((at - from) % 256 == 0 && parted.load(std::memory_order_relaxed) < from) return;
      if (same(at)) continue;
      qsizetype seen = parted.load(std::memory_order_relaxed);
      while (at < seen && !parted.compare_exchange_weak(seen, at, std::memory_order_relaxed)) {
      }
      return;
    }
  });
  return parted.load(std::memory_order_relaxed);
}

} // namespace corvane
