#pragma once

#include "platform/cancel_token.h"
#include "platform/change_waiter.h"

#include <QObject>
#include <QProcess>
#include <QStringDecoder>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

namespace corvane {

// One program run by the process runner: outside a shell, standard input closed, leading a
// process group of its own so that its whole tree can be ended, both output streams decoded as
// they arrive. Dropped while the program still runs, it ends the group.
class ChildProcess : public ChangeWaiter {
  Q_OBJECT
 public:
  enum class Decoding { utf8, system };

  ChildProcess(QString program, QStringList arguments, Decoding decoding, std::chrono::milliseconds killGrace);
  ~ChildProcess() override;

  // Throws ProcessException when the program cannot be started.
  void start();
  qint64 processId() const { return pid_; }
  bool hasExited() const { return exitCode_.has_value(); }
  // The operating system's code; death by signal N gives 128 + N.
  std::optional<qint64> exitCode() const { return exitCode_; }

  // Standard output decoded since the last call.
  QString takeOutput();
  const QString& errorOutput() const { return error_; }
  bool decodingFailed() const { return decodingFailed_; }

  // `nextChange` also wakes when the token fires; it wakes when output arrives or the program
  // ends.
  void watch(const std::shared_ptr<CancelToken>& cancel);


 private:
  void readOutput();
  void readError();

  QString program_;
  QStringList arguments_;
  std::chrono::milliseconds killGrace_;
  QProcess process_;
  QStringDecoder outDecoder_;
  QStringDecoder errDecoder_;
  QString output_;
  QString error_;
  bool decodingFailed_ = false;
  qint64 pid_ = 0;
  std::optional<qint64> exitCode_;
};

} // namespace corvane
