/*
 * Runs one program through QProcess and turns its signals into state that the owner reads between
 * waits. The handlers move the pipes' bytes into decoded text or record the exit code, and only
 * then call notify, so a coroutine woken from nextChange finds the state up to date. The
 * destructor relies on the process id that start records to end a group that is still running.
 */
#include "runtimes/process/child_process.h"

#include "app/log/errors.h"
#include "runtimes/process/process_group.h"
#include "runtimes/process/process_text.h"

#include <unistd.h>

namespace corvane {

ChildProcess::ChildProcess(QString program, QStringList arguments, Decoding decoding, std::chrono::milliseconds killGrace)
    : program_(std::move(program)),
      arguments_(std::move(arguments)),
      killGrace_(killGrace),
      outDecoder_(decoding == Decoding::utf8 ? QStringDecoder::Utf8 : QStringDecoder::System),
      errDecoder_(decoding == Decoding::utf8 ? QStringDecoder::Utf8 : QStringDecoder::System) {
  process_.setProgram(program_);
  process_.setArguments(arguments_);
  process_.setStandardInputFile(QProcess::nullDevice());
  // Its own group, so that its children can be ended with it.
  process_.setChildProcessModifier([] { ::setpgid(0, 0); });
  connect(&process_, &QProcess::readyReadStandardOutput, this, [this] {
    readOutput();
    notify();
  });
  connect(&process_, &QProcess::readyReadStandardError, this, [this] {
    readError();
    notify();
  });
  connect(&process_, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
    // Both pipes are drained before exitCode_ is set, so whoever sees hasExited also has the last
    // output.
    readOutput();
    readError();
    // On Unix a CrashExit carries the signal number as its code: SIGKILL, 9, gives 137, while a
    // plain exit with 3 stays 3.
    exitCode_ = status == QProcess::CrashExit ? 128 + qint64(code) : qint64(code);
    notify();
  });
}

ChildProcess::~ChildProcess() {
  // Disconnected first, so that waitForFinished below cannot run the handlers on an object being
  // destroyed.
  process_.disconnect(this);
  if (pid_ > 1 && !exitCode_) {
    abandonProcessGroup(pid_, killGrace_);
    // The leader itself goes at once, so that QProcess's own clean-up does not wait.
    process_.kill();
    process_.waitForFinished(1000);
  }
}

void ChildProcess::start() {
  process_.start();
  if (!process_.waitForStarted(-1)) {
    throw ProcessException(QStringLiteral("%1 could not be started: %2").arg(programLabel(program_), process_.errorString()), -1);
  }
  pid_ = process_.processId();
}

QString ChildProcess::takeOutput() { return std::exchange(output_, QString()); }

void ChildProcess::watch(const std::shared_ptr<CancelToken>& cancel) {
  if (cancel) connect(cancel.get(), &CancelToken::cancelled, this, [this] { notify(); });
}

void ChildProcess::readOutput() {
  const QByteArray bytes = process_.readAllStandardOutput();
  if (bytes.isEmpty()) return;
  // The decoder keeps state between calls, so a character whose bytes are split over two reads is
  // completed by the second.
  output_ += outDecoder_.decode(bytes);
  if (outDecoder_.hasError()) decodingFailed_ = true;
}

void ChildProcess::readError() {
  const QByteArray bytes = process_.readAllStandardError();
  if (bytes.isEmpty()) return;
  error_ += errDecoder_.decode(bytes);
}

} // namespace corvane
