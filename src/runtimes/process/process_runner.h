#pragma once

#include "app/log/app_error.h"
#include "platform/cancel_token.h"
#include "runtimes/process/cancel_scope.h"

#include <QCoroAsyncGenerator>
#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

namespace corvane {

struct ProcessOutcome {
  qint64 exitCode = 0;
  QString standardOutput;
  QString standardError;
};

// What ends a streamed run whose program exited with a code other than 0.
class ProcessFailure : public AppError {
 public:
  ProcessFailure(QString program, QStringList arguments, QString errorOutput, qint64 exitCode);
  const QString& program() const { return program_; }
  const QStringList& arguments() const { return arguments_; }
  qint64 exitCode() const { return exitCode_; }
  QString typeName() const override { return QStringLiteral("ProcessFailure"); }
  QString detail() const override { return QStringLiteral("code=%1").arg(exitCode_); }

 private:
  QString program_;
  QStringList arguments_;
  qint64 exitCode_;
};

// Runs external programs outside a shell, each with an explicit argument list, and never leaves
// one behind: every child leads a process group that is ended with it. "[proc]" lines carry the
// program's file name, counts, codes and lengths, never an argument or any output.
class ProcessRunner {
 public:
  static constexpr std::chrono::milliseconds kDefaultKillGrace{2000};

  explicit ProcessRunner(std::chrono::milliseconds killGrace = kDefaultKillGrace) : killGrace_(killGrace) {}

  // To completion, output decoded in the system's encoding. A code other than 0 is the caller's
  // to read; a program that cannot start throws ProcessException.
  QCoro::Task<ProcessOutcome> run(QString program, QStringList arguments) const;
  // To completion or until the scope (or token) is canceled: then the tree is ended and
  // SetupCanceled carries the command line. A canceled scope starts nothing.
  QCoro::Task<ProcessOutcome> runCancellable(QString program, QStringList arguments, const CancelScope& scope) const;
  QCoro::Task<ProcessOutcome> runCancellable(QString program, QStringList arguments, std::shared_ptr<CancelToken> cancel) const;
  // Standard output as it comes, decoded as UTF-8; the program starts with the first read. A code
  // other than 0 ends the stream with ProcessFailure after the last chunk; dropping the stream
  // ends the program's tree, and so does `stop` firing, which ends the stream as well.
  QCoro::AsyncGenerator<QString> startStreaming(QString program, QStringList arguments,
                                                std::shared_ptr<CancelToken> stop = nullptr) const;
  // A lasting program (a server): started leading its own group with `addedEnvironment` over this
  // process's, output discarded; it outlives the call and this application. Its process id, or
  // ProcessException.
  qint64 startDetached(const QString& program, const QStringList& arguments,
                       const QHash<QString, QString>& addedEnvironment = {}) const;
  // Ends the process and its group; never throws.
  QCoro::Task<> killTree(qint64 processId, QString program) const;

  std::chrono::milliseconds killGrace() const { return killGrace_; }

 private:
  std::chrono::milliseconds killGrace_;
};

// The absolute path of the executable regular file `program` names in one of PATH's absolute
// entries, in PATH's order; none for a name with a slash or when no entry holds it.
std::optional<QString> findOnPath(const QString& program);

} // namespace corvane
