#pragma once

#include "platform/cancel_token.h"
#include "runtimes/process/process_runner.h"

#include <QCoroTask>
#include <QProcessEnvironment>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace corvane::runtimes {

// LM Studio's command-line tool: "bin/lms" in the first home that holds it as an executable
// regular file, else "lms" on PATH.
std::optional<QString> findLmsCli(const QProcessEnvironment& environment);

// Why nothing can be done with LM Studio's tool before the app installed it.
QString lmsNotSetUpText();

// A name the tool would read as an option.
bool readsAsLmsOption(const QString& name);

enum class LmsUnloadOutcome {
  unloaded,
  failed,    // no tool, a refused name, a code other than 0, or the time limit
  canceled,  // the caller's handle fired: nothing more is to be tried
};

// Runs "lms unload <name>"; the run's process group is ended at `limit` or when `handle` fires.
QCoro::Task<LmsUnloadOutcome> unloadWithLms(const ProcessRunner& runner, QProcessEnvironment environment, QString name,
                                            std::chrono::milliseconds limit, std::shared_ptr<CancelToken> handle);

} // namespace corvane::runtimes
