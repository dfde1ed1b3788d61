/*
 * Keeps the running activities in starting order and announces the newest after each change. The
 * number from `begin` is what `end` needs, since two activities may be equal in content.
 */
#include "runtimes/model_activities.h"

#include <algorithm>

namespace corvane::runtimes {

int ModelActivities::begin(const ModelActivity& activity) {
  const int number = next_++;
  running_.emplace_back(number, activity);
  current_ = activity;
  emit changed(current_);
  return number;
}

void ModelActivities::end(int number) {
  const auto found = std::find_if(running_.begin(), running_.end(), [number](const auto& entry) { return entry.first == number; });
  if (found == running_.end()) return;
  running_.erase(found);
  // With 0 and 1 running, ending 1 makes 0 current again; ending 0 leaves 1 current, yet `changed`
  // is still emitted.
  current_ = running_.empty() ? std::nullopt : std::optional(running_.back().second);
  emit changed(current_);
}

QString activityTitle(const ModelActivity& activity) {
  switch (activity.kind) {
    case ModelActivity::Kind::loading: return QStringLiteral("Loading %1 into memory…").arg(activity.model);
    case ModelActivity::Kind::unloading: return QStringLiteral("Unloading %1 from memory…").arg(activity.model);
    case ModelActivity::Kind::offloaded: return QStringLiteral("Answering with %1 on the CPU…").arg(activity.model);
  }
  return {};
}

} // namespace corvane::runtimes
