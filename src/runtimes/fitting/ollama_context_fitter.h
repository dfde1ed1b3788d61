#pragma once

#include "ai/providers/ai_client.h"
#include "ai/providers/limits/context_limit_store.h"
#include "runtimes/ollama_driver.h"

#include <memory>

namespace corvane::runtimes {

// Chooses the "num_ctx" of each Ollama request: the loaded window when it holds the prompt, else
// the smallest window the learned limits allow. It learns from the running model whether a
// window stayed in video memory or spilled.
class OllamaContextFitter {
 public:
  OllamaContextFitter(std::shared_ptr<OllamaDriver> driver, QString providerId, std::shared_ptr<ContextLimitStore> store)
      : driver_(std::move(driver)), providerId_(std::move(providerId)), store_(std::move(store)) {}

  // Throws PromptTooLarge when no window can hold `tokensNeeded`.
  QCoro::Task<ContextFit> fitContext(int tokensNeeded, QString endpoint, QString model, std::shared_ptr<CancelToken> cancel);

 private:
  QCoro::Task<> learnFrom(ResidentModelFacts facts, QString key, QString endpoint, QString model);

  std::shared_ptr<OllamaDriver> driver_;
  QString providerId_;
  std::shared_ptr<ContextLimitStore> store_;
};

// The window to retry a spilled model at: the spill's tokens shed from `window`, rounded down to a
// whole step; none when that leaves less than one step or the cost per token is unknown.
std::optional<qint64> spillRetryWindow(qint64 window, qint64 offGpuBytes, std::optional<qint64> bytesPerToken);

// The client's fitter for Ollama requests.
ContextFitter ollamaFitterFor(std::shared_ptr<OllamaContextFitter> fitter);

} // namespace corvane::runtimes
