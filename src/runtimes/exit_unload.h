#pragma once

#include <QCoroTask>

namespace corvane {

// Gives back the local models this application loaded before the process ends. Always completes
// normally; its own failures are logged and swallowed.
class ExitModelUnloader {
 public:
  virtual ~ExitModelUnloader() = default;
  virtual QCoro::Task<> unloadModelsOnExit() = 0;
};

// Until local runtimes are driven by the application it has loaded no models, so there is
// nothing to give back.
class NoLoadedModels : public ExitModelUnloader {
 public:
  QCoro::Task<> unloadModelsOnExit() override { co_return; }
};

} // namespace corvane
