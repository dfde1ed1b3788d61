/*
 * Builds an in-memory stream of run events in which two neighbours share one target, first started
 * and then done as a leaf, so a benchmark can replay it.
 */
#pragma once

#include "analysis/engine/run/analysis_progress.h"

#include <vector>

namespace corvane {

// `count` run events of a busy level: node started and done in turns, the counts moving.
inline std::vector<RunEvent> nodeRunEvents(int count) {
  std::vector<RunEvent> events;
  events.reserve(count);
  for (int i = 0; i < count; ++i) {
    RunEvent event;
    // Halving i gives both events of a pair the same node: 6 and 7 both name layer.3 with
    // levelDone 3. Pending ends at 1, not 0.
    event.counts = RunCounts{.level = 1, .levelDone = i / 2, .levelNodes = count / 2, .nodes = count, .expanded = i / 2,
                             .pending = count - i, .requests = i};
    const ExpansionTarget target{.key = QStringLiteral("layer.%1").arg(i / 2), .kind = QStringLiteral("module"), .level = 1,
                                 .title = QStringLiteral("Module %1").arg(i / 2)};
    if (i % 2 == 0) {
      event.kind = RunEvent::Kind::nodeStarted;
      event.target = target;
      event.attempt = 1;
    } else {
      event.kind = RunEvent::Kind::nodeDone;
      event.node = NodeOutcome{.kind = NodeOutcome::Kind::leaf, .target = target};
    }
    events.push_back(std::move(event));
  }
  return events;
}

} // namespace corvane
