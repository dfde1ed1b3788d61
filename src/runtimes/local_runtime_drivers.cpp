/*
 * Supplies the two real drivers and creates each when its id is first asked for. Later calls
 * return the same object, which lives as long as its owner.
 */
#include "runtimes/lm_studio_driver.h"
#include "runtimes/local_runtime_driver.h"
#include "runtimes/ollama_driver.h"

namespace corvane::runtimes {

// Only stores the two factories. The system environment is read when the LM Studio driver is first
// needed, and the passkey function is copied into its factory.
LocalRuntimeDrivers LocalRuntimeDrivers::standard(std::function<QCoro::Task<QString>()> lmStudioPasskey) {
  return LocalRuntimeDrivers([] { return std::make_unique<OllamaDriver>(); },
                             [lmStudioPasskey] {
                               return std::make_unique<LmStudioDriver>(LmStudioDriver::defaultOptions(), QProcessEnvironment::systemEnvironment(),
                                                                       LmStudioLimits{}, ProcessRunner(), LmStudioSocket(lmStudioPasskey));
                             });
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
