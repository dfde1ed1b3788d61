#pragma once

#include "ai/providers/ai_client.h"
#include "ai/providers/limits/context_limit_store.h"
#include "ai/providers/local_model_state.h"
#include "runtimes/lm_studio_driver.h"

#include <memory>

namespace corvane::runtimes {

// Gives each LM Studio request a loaded window that holds it: the loaded one when it does, else
// the model (re)loaded with the smallest window the learned limits and the model's maximum allow.
// What loads, and what the server refuses, is learned per model.
class LmStudioContextFitter {
 public:
  // `activities` may be null: the loads and unloads are then not shown.
  LmStudioContextFitter(std::shared_ptr<LmStudioDriver> driver, std::shared_ptr<ModelActivityRegistry> activities,
                        std::shared_ptr<ContextLimitStore> store)
      : driver_(std::move(driver)), activities_(std::move(activities)), store_(std::move(store)) {}

  // Throws PromptTooLarge when no window can hold `tokensNeeded`. No window means the request
  // goes as it is: the server did not answer, or `cancel` fired (which closes a load or unload
  // under way and learns nothing).
  QCoro::Task<ContextFit> fitContext(int tokensNeeded, QString endpoint, QString model, std::shared_ptr<CancelToken> cancel);

 private:
  QCoro::Task<bool> unload(const QString& endpoint, const QString& model, const std::shared_ptr<CancelToken>& cancel);
  QCoro::Task<SocketLoad> load(const QString& endpoint, const QString& model, qint64 window, const std::shared_ptr<CancelToken>& cancel);

  std::shared_ptr<LmStudioDriver> driver_;
  std::shared_ptr<ModelActivityRegistry> activities_;
  std::shared_ptr<ContextLimitStore> store_;
};

// The client's fitter for LM Studio requests.
ContextFitter lmStudioFitterFor(std::shared_ptr<LmStudioContextFitter> fitter);

} // namespace corvane::runtimes
