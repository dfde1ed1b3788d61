#pragma once

#include "ai/providers/local_model_state.h"

#include <QCoroTask>
#include <QObject>

#include <optional>
#include <utility>
#include <vector>

namespace corvane::runtimes {

// The model activities running now; it publishes the newest one that still runs, or none.
class ModelActivities : public QObject, public ModelActivityRegistry {
  Q_OBJECT
 public:
  int begin(const ModelActivity& activity) override;
  // Ending a number that is not running changes nothing.
  void end(int number) override;
  const std::optional<ModelActivity>& current() const { return current_; }

 signals:
  void changed(const std::optional<ModelActivity>& current);

 private:
  std::vector<std::pair<int, ModelActivity>> running_;  // in the order they began
  int next_ = 0;
  std::optional<ModelActivity> current_;
};

// "Loading <model> into memory…", "Unloading <model> from memory…", "Answering with <model> on
// the CPU…".
QString activityTitle(const ModelActivity& activity);

// Runs `action` as an activity of that kind for `model`: begun before it starts, ended however
// it ends; its result or its failure.
template <typename Action>
auto trackModelActivity(QString model, Action action, ModelActivity::Kind kind, ModelActivityRegistry& registry)
    -> decltype(action()) {
  const int number = registry.begin(ModelActivity{kind, model, QDateTime::currentDateTimeUtc()});
  struct Ender {
    ModelActivityRegistry& registry;
    int number;
    ~Ender() { registry.end(number); }
  } ender{registry, number};
  co_return co_await action();
}

} // namespace corvane::runtimes
