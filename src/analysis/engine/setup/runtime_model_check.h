#pragma once

#include "analysis/engine/setup/analysis_model_row.h"
#include "runtimes/local_runtime_driver.h"

#include <QCoroTask>
#include <QString>

namespace corvane {

// Asks the local runtime of `runtimeId` at `baseUrl` whether it has `model`. A runtime that does
// not answer, or a failure while asking, gives unreachable.
QCoro::Task<AnalysisModelPresence> runtimeModelCheck(runtimes::LocalRuntimeDrivers& drivers, QString runtimeId,
                                                     QString baseUrl, QString model);

} // namespace corvane
