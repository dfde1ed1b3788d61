/*
 * Runs the tool as a child process and turns its console output into download events. A name check
 * and a search for the tool come first, then a starting step, and only then does the process
 * start, its chunks going through one parser. The token `stall` ends the process for two causes, a
 * timer that runs out and the caller's `stop`, so the code after the loop has to tell them apart.
 */
#include "runtimes/lms_downloader.h"

#include "app/log/log.h"
#include "runtimes/lms_cli.h"
#include "runtimes/lms_output_parser.h"

#include <QTimer>

namespace corvane::runtimes {

namespace {

DownloadProgress stepEvent(QString step) {
  DownloadProgress event;
  event.step = std::move(step);
  return event;
}

DownloadProgress errorEvent(QString error) {
  DownloadProgress event;
  event.error = std::move(error);
  return event;
}

DownloadProgress stalledEvent(const QString& name) {
  DownloadProgress event = errorEvent(QStringLiteral(
      "LM Studio reported no download progress for 5 minutes. The transfer belongs to the LM Studio app, not to this one \u2014 "
      "open its Downloads panel, cancel or retry the stalled %1 job there, then start this download again.").arg(name));
  event.stalled = true;
  return event;
}

// Both counts must be present. A percentage counts as well, since the parser gives it a total of
// 100: "99.6%" is rounded to 100 of 100 and passes.
bool reachedTotal(const DownloadProgress& event) { return event.bytesDone && event.bytesTotal && *event.bytesDone >= *event.bytesTotal; }

void logRefusedName(const QString& name) {
  Log::warn(QStringLiteral("[lms] refused a model name that reads as an option"), {IdLogField(QStringLiteral("model"), name)});
}

} // namespace

// `failure` must hold an exception, because rethrowing a null pointer is undefined. Rethrowing is
// how its type is found; an exit failure gives the code and, if the tool printed any, its error
// text.
QString lmsGetFailureText(const QString& name, std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const ProcessFailure& exited) {
    const QString errorOutput = exited.message().trimmed();
    if (errorOutput.isEmpty()) return QStringLiteral("lms get %1 failed (exit %2).").arg(name).arg(exited.exitCode());
    return QStringLiteral("lms get %1 failed (exit %2): %3").arg(name).arg(exited.exitCode()).arg(errorOutput);
  } catch (const AppError& error) {
    return QStringLiteral("Could not run lms get: ") + error.message();
  } catch (const std::exception& error) {
    return QStringLiteral("Could not run lms get: ") + QString::fromLocal8Bit(error.what());
  } catch (...) {
    return QStringLiteral("Could not run lms get: unknown failure");
  }
}

QCoro::AsyncGenerator<DownloadProgress> downloadWithLms(ProcessRunner runner, QProcessEnvironment environment, QString name,
                                                        std::chrono::milliseconds stallLimit,
                                                        std::shared_ptr<CancelToken> stop) {
  // The tool would read such a name as one of its options.
  if (readsAsLmsOption(name)) {
    logRefusedName(name);
    co_yield errorEvent(QStringLiteral("The model name \"%1\" cannot be passed to lms: it begins with \"-\".").arg(name));
    co_return;
  }
  const auto lms = findLmsCli(environment);
  if (!lms) {
    co_yield errorEvent(lmsNotSetUpText());
    co_return;
  }
  // Yielded before the timer starts, so the time a reader spends on this event does not count
  // towards the stall limit.
  co_yield stepEvent(QStringLiteral("starting download of ") + name);

  auto stall = CancelToken::create();
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, stall.get(), [stall] { stall->cancel(QStringLiteral("stalled")); });
  timer.start(stallLimit);
  if (stop) {
    // A signal sent before the connection below would not reach it, so a handle that has already
    // fired is caught here.
    if (stop->isCancelled()) co_return;
    QObject::connect(stop.get(), &CancelToken::cancelled, stall.get(), [stall] { stall->cancel(QStringLiteral("stopped")); });
  }
  LmsOutputParser parser;
  bool complete = false;
  // Kept for later because a coroutine may not yield inside a catch handler.
  std::exception_ptr failure;
  {
    auto output = runner.startStreaming(*lms, {QStringLiteral("get"), name, QStringLiteral("-y")}, stall);
    try {
      for (auto chunk = co_await output.begin(); chunk != output.end(); co_await ++chunk) {
        QList<DownloadProgress> events = parser.feed(*chunk);
        for (DownloadProgress& event : events) {
          if (!event.error.isEmpty()) {
            timer.stop();
            co_yield event;
            co_return;  // dropping the output ends the tool
          }
          // `complete` is never reset, so after the full total the timer stays off and the tool
          // may take as long as it needs to finish. Before that, only an event restarts the timer:
          // a progress line repeated with the same byte count gives none and lets the time run on.
          if (reachedTotal(event)) complete = true;
          if (complete) timer.stop();
          else timer.start(stallLimit);
          co_yield event;
        }
      }
    } catch (...) {
      failure = std::current_exception();
    }
  }
  timer.stop();
  // Looked at before `failure`, so that an exception arriving along with the caller's stop is not
  // reported as an error.
  if (stop && stop->isCancelled()) co_return;
  if (failure) {
    co_yield errorEvent(lmsGetFailureText(name, failure));
    co_return;
  }
  if (stall->isCancelled()) {
    co_yield stalledEvent(name);
    co_return;
  }
  DownloadProgress success = stepEvent(QStringLiteral("success"));
  // The parser never sets this flag, so this is the only event of the stream that carries it.
  success.finished = true;
  co_yield success;
}

} // namespace corvane::runtimes
