#pragma once

#include "ai/providers/diagnostics/runtime_installer.h"
#include "app/log/app_error.h"
#include "runtimes/process/cancel_scope.h"

#include <QCoroAsyncGenerator>
#include <QCoroTask>
#include <QString>

#include <optional>

namespace corvane::runtimes {

// One step of an install; `done` only on the last, whose message is "done".
struct InstallProgress {
  QString message;
  bool done = false;
  bool operator==(const InstallProgress&) const = default;
};

// An installer's failure, worded for the user.
class InstallFailed : public AppError {
 public:
  explicit InstallFailed(QString message) : AppError(ErrorKind::Other, std::move(message)) {}
  QString typeName() const override { return QStringLiteral("InstallFailed"); }
};

// What the runtime set-up does with a runtime's installation besides asking whether it is there.
class SetupInstaller : public RuntimeInstaller {
 public:
  // Whether a runtime that answers at the endpoint counts as installed when `isInstalled` says no.
  virtual bool countsReachableAsInstalled() const = 0;
  // The install's steps; throws InstallFailed or SetupCanceled. Steps that leave something
  // behind register its clean-up with `scope`.
  virtual QCoro::AsyncGenerator<InstallProgress> install(CancelScope& scope) = 0;
  // Starts the runtime's server for `endpoint` (its port, when it names one). Waits only for what
  // the start command itself does; `scope` ends that command's run when it is canceled.
  virtual QCoro::Task<> startService(QString endpoint, std::optional<int> port, const CancelScope& scope) = 0;
  // Ends a lasting server that `startService` left running, when there is one.
  virtual QCoro::Task<> endStartedService() { co_return; }
  // Removes what an earlier, broken install left; true when something was removed, none when
  // there is nothing of the kind to look for.
  virtual QCoro::Task<std::optional<bool>> clearLeftovers() { co_return std::nullopt; }
};

} // namespace corvane::runtimes
