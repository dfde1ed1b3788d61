#include "runtimes/lm_studio_driver.h"
#include "runtimes/local_runtime_driver.h"
#include "runtimes/ollama_driver.h"

namespace corvane::runtimes {

LocalRuntimeDrivers LocalRuntimeDrivers::standard() {
  return LocalRuntimeDrivers([] { return std::make_unique<OllamaDriver>(); }, [] { return std::make_unique<LmStudioDriver>(); });
}

LocalRuntimeDriver& LocalRuntimeDrivers::driverFor(const QString& providerId) {
  if (providerId == QLatin1String("lmstudio")) {
    if (!lmStudio_) lmStudio_ = lmStudioFactory_();
    return *lmStudio_;
  }
  if (!ollama_) ollama_ = ollamaFactory_();
  return *ollama_;
}

} // namespace corvane::runtimes
