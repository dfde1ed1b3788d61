/*
 * Runs programs as coroutines: to completion, to completion unless canceled, or as a stream of
 * output chunks. Each run keeps its ChildProcess in the coroutine's frame, so leaving by return,
 * by exception or by the frame being dropped runs the destructor, which ends a group that is still
 * running. The loops check the child's state, wait for nextChange and take the decoded output.
 * killTree is for processes that have no ChildProcess, such as those from startDetached.
 */
#include "runtimes/process/process_runner.h"

#include "app/log/errors.h"
#include "app/log/log.h"
#include "runtimes/process/child_process.h"
#include "runtimes/process/process_group.h"
#include "runtimes/process/process_text.h"

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QTimer>

namespace corvane {

namespace {

// Limits how long a canceled run waits for QProcess to report the exit once the group has been
// ended.
constexpr std::chrono::milliseconds kExitWaitAfterKill{5000};

IdLogField exeField(const QString& program) { return IdLogField(QStringLiteral("exe"), programLabel(program)); }

void logNonZeroExit(const QString& program, qint64 code, const QString& errorOutput) {
  Log::warn(QStringLiteral("[proc] the tool exited with an error"),
            {exeField(program), CountLogField(QStringLiteral("code"), code),
             TextLogField(QStringLiteral("stderr"), compactForMessage(errorOutput))});
}

QCoro::Task<> sleepFor(std::chrono::milliseconds duration) {
  QTimer timer;
  timer.setSingleShot(true);
  timer.start(duration);
  co_await qCoro(timer).waitForTimeout();
}

} // namespace

// The trimmed error output becomes the message. It is empty for a program that failed silently,
// and detail() then still gives the code.
ProcessFailure::ProcessFailure(QString program, QStringList arguments, QString errorOutput, qint64 exitCode)
    : AppError(ErrorKind::Process, errorOutput.trimmed()),
      program_(std::move(program)),
      arguments_(std::move(arguments)),
      exitCode_(exitCode) {}

QCoro::Task<ProcessOutcome> ProcessRunner::run(QString program, QStringList arguments) const {
  QElapsedTimer clock;
  clock.start();
  ChildProcess child(program, arguments, ChildProcess::Decoding::system, killGrace_);
  try {
    child.start();
  } catch (...) {
    Log::debug(QStringLiteral("[proc] spawn failed"), {exeField(program), CountLogField(QStringLiteral("args"), arguments.size())});
    Log::error(QStringLiteral("[proc] could not run the tool"), {exeField(program)}, std::current_exception());
    throw;
  }
  ProcessOutcome outcome;
  while (!child.hasExited()) {
    co_await child.nextChange();
    outcome.standardOutput += child.takeOutput();
  }
  outcome.standardOutput += child.takeOutput();
  outcome.exitCode = *child.exitCode();
  outcome.standardError = child.errorOutput();
  Log::debug(QStringLiteral("[proc] finished"),
             {exeField(program), CountLogField(QStringLiteral("args"), arguments.size()),
              CountLogField(QStringLiteral("exit"), outcome.exitCode), DurationLogField(QStringLiteral("tookMs"), std::chrono::milliseconds(clock.elapsed()))});
  if (outcome.exitCode != 0) logNonZeroExit(program, outcome.exitCode, outcome.standardError);
  co_return outcome;
}

QCoro::Task<ProcessOutcome> ProcessRunner::runCancellable(QString program, QStringList arguments, const CancelScope& scope) const {
  scope.throwIfCanceled(joinCommand(program, arguments));
  // The signal is copied into the overload's by-value parameter, which keeps the token alive for
  // the whole run. The scope itself is not used after that.
  co_return co_await runCancellable(std::move(program), std::move(arguments), scope.signal());
}

QCoro::Task<ProcessOutcome> ProcessRunner::runCancellable(QString program, QStringList arguments,
                                                          std::shared_ptr<CancelToken> cancel) const {
  // A null token means the run cannot be canceled. One that has already fired throws here, before
  // a child exists.
  if (cancel && cancel->isCancelled()) throw SetupCanceled(joinCommand(program, arguments));
  QElapsedTimer clock;
  clock.start();
  Log::debug(QStringLiteral("[proc] starting a cancellable process"),
             {exeField(program), CountLogField(QStringLiteral("args"), arguments.size())});
  ChildProcess child(program, arguments, ChildProcess::Decoding::utf8, killGrace_);
  // Without this, a token that fires while the program is silent would leave the loop below
  // waiting in nextChange.
  child.watch(cancel);
  child.start();
  ProcessOutcome outcome;
  while (!child.hasExited() && !(cancel && cancel->isCancelled())) {
    co_await child.nextChange();
    outcome.standardOutput += child.takeOutput();
  }
  // Exit wins over cancellation: if the program has ended by the time the loop stops, its outcome
  // is returned even though the token has fired.
  if (!child.hasExited()) {
    Log::debug(QStringLiteral("[proc] killing a process tree"), {exeField(program)});
    // QProcess collects its own child's status, so the group is ended without reaping.
    co_await endProcessGroup(child.processId(), killGrace_, false);
    // endProcessGroup can return before QProcess has delivered its finished signal. The short
    // sleeps give the event loop the chance to do so, which sets the exit code and spares the
    // ChildProcess destructor from ending the group again. After the limit the cancellation is
    // thrown anyway.
    QElapsedTimer waited;
    waited.start();
    while (!child.hasExited() && waited.elapsed() < kExitWaitAfterKill.count()) co_await sleepFor(std::chrono::milliseconds(20));
    Log::debug(QStringLiteral("[proc] canceled the tool"), {exeField(program)});
    throw SetupCanceled(joinCommand(program, arguments));
  }
  outcome.standardOutput += child.takeOutput();
  outcome.exitCode = *child.exitCode();
  outcome.standardError = child.errorOutput();
  Log::debug(QStringLiteral("[proc] cancellable process finished"),
             {exeField(program), CountLogField(QStringLiteral("exit"), outcome.exitCode),
              DurationLogField(QStringLiteral("tookMs"), std::chrono::milliseconds(clock.elapsed()))});
  if (outcome.exitCode != 0) logNonZeroExit(program, outcome.exitCode, outcome.standardError);
  co_return outcome;
}

QCoro::AsyncGenerator<QString> ProcessRunner::startStreaming(QString program, QStringList arguments,
                                                             std::shared_ptr<CancelToken> stop) const {
  Log::debug(QStringLiteral("[proc] starting a streaming process"),
             {exeField(program), CountLogField(QStringLiteral("args"), arguments.size())});
  ChildProcess child(program, arguments, ChildProcess::Decoding::utf8, killGrace_);
  child.watch(stop);
  try {
    child.start();
  } catch (...) {
    Log::debug(QStringLiteral("[proc] streaming spawn failed"),
               {exeField(program), CountLogField(QStringLiteral("args"), arguments.size())});
    Log::error(QStringLiteral("[proc] the tool failed to start"), {exeField(program)}, std::current_exception());
    throw;
  }
  // The state is looked at again after every chunk: what happened while the reader held it
  // woke nobody.
  for (;;) {
    // Dropping the child ends its group.
    if (stop && stop->isCancelled()) co_return;
    // Text is handed out before the decoding and exit checks, so nothing already decoded is lost:
    // a program that prints "ab" and exits with 1 yields "ab", and only the next read throws
    // ProcessFailure. The continue leads back through the stop check, so a token that fired while
    // the reader held the chunk ends the stream at once.
    if (QString chunk = child.takeOutput(); !chunk.isEmpty()) {
      co_yield chunk;
      continue;
    }
    if (child.decodingFailed()) throw FormatException(QStringLiteral("The output of %1 is not valid UTF-8").arg(programLabel(program)));
    if (child.hasExited()) break;
    // The checks above do not suspend, so a change delivered by the event loop cannot fall between
    // them and this wait.
    co_await child.nextChange();
  }
  const qint64 code = *child.exitCode();
  Log::debug(QStringLiteral("[proc] streaming process finished"), {exeField(program), CountLogField(QStringLiteral("exit"), code)});
  if (code != 0) {
    logNonZeroExit(program, code, child.errorOutput());
    throw ProcessFailure(program, arguments, child.errorOutput(), code);
  }
}

QCoro::Task<> ProcessRunner::killTree(qint64 processId, QString program) const {
  Log::debug(QStringLiteral("[proc] killing a process tree"), {exeField(program)});
  // No QProcess collects the status of a detached process, so it is reaped here; otherwise it
  // would remain a zombie for as long as this application runs. An id below 2 does nothing.
  co_await endProcessGroup(processId, killGrace_, true);
}

} // namespace corvane
