/*
 * Asks a runtime driver two questions in turn, is it up and does it have the model, and folds the
 * replies and any exception into one presence value.
 */
#include "analysis/engine/setup/runtime_model_check.h"

#include "app/log/log.h"

namespace corvane {

// The strings are taken by value because the coroutine can outlive the call that starts it;
// drivers is a reference and must last until the task ends.
QCoro::Task<AnalysisModelPresence> runtimeModelCheck(runtimes::LocalRuntimeDrivers& drivers, QString runtimeId,
                                                     QString baseUrl, QString model) {
  try {
    runtimes::LocalRuntimeDriver& driver = drivers.driverFor(runtimeId);
    if (!co_await driver.isReachable(baseUrl)) co_return AnalysisModelPresence::unreachable;
    co_return co_await driver.isModelInstalled(baseUrl, model) ? AnalysisModelPresence::present : AnalysisModelPresence::missing;
  } catch (...) {
    Log::warn(QStringLiteral("[code-analysis] the runtime could not be asked for its models"),
              LogFields{EnumLogField(QStringLiteral("runtime"), runtimeId), ErrorLogField(QStringLiteral("err"), std::current_exception())});
  }
  co_return AnalysisModelPresence::unreachable;
}

} // namespace corvane
