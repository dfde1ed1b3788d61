/*
 * Wires each context fitter to its own driver and returns both as callables. The two fitters share
 * one limit store.
 */
#include "runtimes/fitting/standard_fitters.h"

#include "runtimes/fitting/lm_studio_context_fitter.h"
#include "runtimes/fitting/ollama_context_fitter.h"
#include "runtimes/lm_studio_passkey.h"

namespace corvane::runtimes {

StandardFitters standardContextFitters(TrackedSettings& settings, std::shared_ptr<ModelActivityRegistry> activities,
                                       std::shared_ptr<ContextLimitStore> store) {
  auto lmStudio = std::make_shared<LmStudioDriver>(LmStudioDriver::defaultOptions(), QProcessEnvironment::systemEnvironment(),
                                                   LmStudioLimits{}, ProcessRunner(), LmStudioSocket(lmStudioPasskeyFrom(settings)));
  // `store` is copied into both fitters, while `activities` is moved into the LM Studio one, the
  // only one that takes it.
  return {
      .ollama = ollamaFitterFor(std::make_shared<OllamaContextFitter>(std::make_shared<OllamaDriver>(), QStringLiteral("ollama"), store)),
      .lmStudio = lmStudioFitterFor(std::make_shared<LmStudioContextFitter>(std::move(lmStudio), std::move(activities), store)),
  };
}

} // namespace corvane::runtimes
