#pragma once

#include "ai/providers/local_model_state.h"
#include "settings/ai_settings.h"

#include <QCoroTask>

#include <chrono>
#include <exception>
#include <functional>

namespace corvane {

// Gives back the local models this application loaded before the process ends. Always completes
// normally; its own failures are logged and swallowed.
class ExitModelUnloader {
 public:
  virtual ~ExitModelUnloader() = default;
  virtual QCoro::Task<> unloadModelsOnExit() = 0;
};

namespace runtimes {

class ModelUnloader;

// At exit: the model last used for a request, without chasing it, then the model of the current
// settings with the chase when it is another one. Each step is cut at its limit, and cutting it
// ends what it runs (the tool's process group, the request or the socket) before the step ends.
class LocalModelsExitUnloader : public ExitModelUnloader {
 public:
  static constexpr std::chrono::milliseconds kStepLimit{3000};

  LocalModelsExitUnloader(ModelUnloader& unloader, const LastLoadedLocalModel& lastLoaded, std::function<AiSettings()> settings,
                          std::chrono::milliseconds stepLimit = kStepLimit)
      : unloader_(unloader), lastLoaded_(lastLoaded), settings_(std::move(settings)), stepLimit_(stepLimit) {}

  void setStepLimit(std::chrono::milliseconds limit) { stepLimit_ = limit; }
  QCoro::Task<> unloadModelsOnExit() override;

 private:
  struct StepEnd {
    std::exception_ptr failure;  // why it did not complete (its failure or the limit); null when it did
  };
  QCoro::Task<StepEnd> limitedUnload(QString endpoint, QString model, QString runtimeId, bool chase);

  ModelUnloader& unloader_;
  const LastLoadedLocalModel& lastLoaded_;
  std::function<AiSettings()> settings_;
  std::chrono::milliseconds stepLimit_;
};

} // namespace runtimes
} // namespace corvane
