#pragma once

#include "analysis/runs/revert/revert_plan.h"

namespace corvane::test {

// The preview of reverting run "run-1" of the shop: `removed` nodes go, `edited` stay because the
// user changed them and `holding` because they hold nodes that stay.
inline RevertPlan revertPreview(int removed, int edited, int holding) {
  RevertPlan plan;
  plan.runId = QStringLiteral("run-1");
  plan.mapId = QStringLiteral("m");
  plan.name = QStringLiteral("shop");
  plan.removedCount = removed;
  for (int i = 0; i < edited; ++i) plan.kept.insert(QStringLiteral("e%1").arg(i), RevertKeepReason::edited);
  for (int i = 0; i < holding; ++i) plan.kept.insert(QStringLiteral("h%1").arg(i), RevertKeepReason::holdsKept);
  return plan;
}

} // namespace corvane::test
