#include "runtimes/lms_cli.h"

#include "app/log/log.h"
#include "runtimes/lm_studio_partials.h"
#include "runtimes/process/cancel_scope.h"

#include <QFileInfo>
#include <QTimer>

namespace corvane::runtimes {

namespace {

IdLogField modelField(const QString& model) { return IdLogField(QStringLiteral("model"), model); }

QStringList unloadArguments(const QString& name) { return {QStringLiteral("unload"), name}; }

// Outside the coroutine: g++ 12 cannot keep a braced list of log fields in a coroutine frame.
void logUnloadGaveUp(const QString& name, std::chrono::milliseconds limit, std::exception_ptr failure, qint64 exitCode) {
  LogFields fields = {modelField(name), DurationLogField(QStringLiteral("after"), limit)};
  if (failure) fields.append(ErrorKindLogField(QStringLiteral("err"), failure));
  else fields.append(CountLogField(QStringLiteral("exit"), exitCode));
  Log::warn(QStringLiteral("[lms] unload gave up"), fields);
}

} // namespace

QString lmsNotSetUpText() {
  return QStringLiteral(
      "LM Studio is installed but its command-line tool is not set up yet. Open the LM Studio app once \u2014 it installs `lms` "
      "on first launch \u2014 then press Retry.");
}

std::optional<QString> findLmsCli(const QProcessEnvironment& environment) {
  for (const QString& home : lmStudioHomes(environment)) {
    const QFileInfo candidate(home + QStringLiteral("/bin/lms"));
    if (candidate.isFile() && candidate.isExecutable()) return candidate.absoluteFilePath();
  }
  return findOnPath(QStringLiteral("lms"));
}

bool readsAsLmsOption(const QString& name) { return name.startsWith(u'-'); }

QCoro::Task<LmsUnloadOutcome> unloadWithLms(const ProcessRunner& runner, QProcessEnvironment environment, QString name,
                                            std::chrono::milliseconds limit, std::shared_ptr<CancelToken> handle) {
  if (name.trimmed().isEmpty()) co_return LmsUnloadOutcome::failed;
  if (readsAsLmsOption(name)) {
    Log::warn(QStringLiteral("[lms] refused a model name that reads as an option"), {modelField(name)});
    co_return LmsUnloadOutcome::failed;
  }
  const auto lms = findLmsCli(environment);
  if (!lms) {
    Log::debug(QStringLiteral("[lms] no CLI on this machine; cannot unload"));
    co_return LmsUnloadOutcome::failed;
  }
  if (handle && handle->isCancelled()) co_return LmsUnloadOutcome::canceled;

  CancelScope scope;
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, [&scope] { scope.cancel(); });
  QMetaObject::Connection relay;
  if (handle) relay = QObject::connect(handle.get(), &CancelToken::cancelled, scope.signal().get(), [&scope] { scope.cancel(); });
  timer.start(limit);
  std::exception_ptr failure;
  qint64 exitCode = 0;
  try {
    const ProcessOutcome outcome = co_await runner.runCancellable(*lms, unloadArguments(name), scope);
    exitCode = outcome.exitCode;
  } catch (...) {
    failure = std::current_exception();
  }
  QObject::disconnect(relay);
  timer.stop();
  if (handle && handle->isCancelled()) co_return LmsUnloadOutcome::canceled;
  if (!failure && exitCode == 0) co_return LmsUnloadOutcome::unloaded;
  logUnloadGaveUp(name, limit, failure, exitCode);
  co_return LmsUnloadOutcome::failed;
}

} // namespace corvane::runtimes
