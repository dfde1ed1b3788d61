#pragma once

#include "ai/providers/local_model_state.h"
#include "platform/cancel_token.h"
#include "runtimes/local_runtime_driver.h"

#include <QCoroTask>

#include <chrono>
#include <memory>

namespace corvane::runtimes {

// Frees the memory a local model holds: the runtime that served it first and, when chasing, the
// other local runtimes at the same endpoint, then every model they list in memory. Never fails
// towards its caller.
class ModelUnloader {
 public:
  static constexpr std::chrono::milliseconds kRequestLimit{6000};

  ModelUnloader(LocalRuntimeDrivers& drivers, ModelActivityRegistry& activities,
                std::chrono::milliseconds requestLimit = kRequestLimit)
      : drivers_(drivers), activities_(activities), requestLimit_(requestLimit) {}

  // The unload chase shown as an unloading activity of the model. Whether memory was freed; a
  // caller that cancels `handle` gets false, and the request in flight is closed.
  QCoro::Task<bool> runModelUnload(QString endpoint, QString model, QString runtimeId, bool chase = true,
                                   std::shared_ptr<CancelToken> handle = nullptr);
  QCoro::Task<bool> unloadChase(QString endpoint, QString model, QString runtimeId, bool chase,
                                std::shared_ptr<CancelToken> handle);

 private:
  LocalRuntimeDrivers& drivers_;
  ModelActivityRegistry& activities_;
  std::chrono::milliseconds requestLimit_;
};

} // namespace corvane::runtimes
