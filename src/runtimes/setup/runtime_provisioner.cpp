/*
 * Runs the set-up of a runtime as one cancellable coroutine and publishes its progress as whole
 * states. provision stops an earlier run, then awaits steps, which checks for or installs the
 * runtime, starts its server, polls until it answers and asks for the model. Exceptions carry a
 * bad end back: SetupCanceled leads to cancelEnding, others to failureEnding, and both end a
 * server still marked as started and run the scope's clean-ups. The shared Run ties this together:
 * its scope carries the cancel, and its completion, fired after the ending, releases those waiting
 * in stop.
 */
#include "runtimes/setup/runtime_provisioner.h"

#include "ai/providers/provider_catalogue.h"
#include "app/log/log.h"
#include "runtimes/failure_text.h"
#include "runtimes/one_shot.h"
#include "runtimes/runtime_endpoints.h"
#include "runtimes/setup/cancel_race.h"

#include <QCoroTimer>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace corvane::runtimes {

namespace {


std::optional<int> portOf(const QString& endpoint) {
  const QUrl url(endpoint.trimmed());
  if (!url.isValid() || url.port() <= 0) return std::nullopt;
  return url.port();
}

// The phases that close a run. A run can be in one of them while its completion has not fired yet,
// and stop then waits without cancelling.
bool settledPhase(ProvisionPhase phase) {
  return phase == ProvisionPhase::ready || phase == ProvisionPhase::failed || phase == ProvisionPhase::canceled;
}

} // namespace

QString cancelSummary(const QStringList& cleaned, const QStringList& notes) {
  QString removed;
  if (cleaned.size() == 1) removed = QStringLiteral("Removed ") + cleaned.first() + QLatin1Char('.');
  else if (cleaned.size() > 1)
    removed = QStringLiteral("Removed ") + cleaned.mid(0, cleaned.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
              cleaned.last() + QLatin1Char('.');
  // With notes but nothing removed, the text is "Canceled. " and the notes; "Nothing was left
  // behind" needs both lists empty.
  const QString noted = notes.join(QLatin1Char(' '));
  if (!notes.isEmpty()) return removed.isEmpty() ? QStringLiteral("Canceled. ") + noted : QStringLiteral("Canceled. ") + removed + QLatin1Char(' ') + noted;
  return removed.isEmpty() ? QStringLiteral("Canceled. Nothing was left behind.") : QStringLiteral("Canceled. ") + removed;
}

// Held by shared pointer, so a caller waiting in stop keeps its run even after current_ has moved
// on to another.
struct RuntimeProvisioner::Run {
  CancelScope scope;
  OneShot completion;
  // The run asked the installer to start the server.
  bool startedService = false;
};

// Ends a run through the failure ending with a message for the user.
class RuntimeProvisioner::Failure {
 public:
  explicit Failure(QString message) : message(std::move(message)) {}
  QString message;
};

RuntimeProvisioner::RuntimeProvisioner(Services services, QObject* parent) : QObject(parent), services_(std::move(services)) {
  if (!services_.sleep) services_.sleep = [](std::chrono::milliseconds duration) -> QCoro::Task<> { co_await QCoro::sleepFor(duration); };
}

QString RuntimeProvisioner::label() const { return providerPresetById(services_.providerId).label; }

void RuntimeProvisioner::publish(ProvisionState next) {
  // Stored before the signal goes out, so a slot that reads state() sees the new value.
  state_ = std::move(next);
  emit changed(state_);
}

QCoro::Task<> RuntimeProvisioner::stop() {
  const std::shared_ptr<Run> run = current_;
  if (!run || run->completion.fired()) co_return;
  // A second stop during the same run skips the cancel and just waits with the first.
  if (!settledPhase(state_.phase) && !run->scope.isCanceled()) {
    update([](ProvisionState& s) {
      s.phase = ProvisionPhase::canceling;
      s.message = QStringLiteral("stopping and cleaning up");
    });
    run->scope.cancel();
  }
  co_await run->completion.wait();
}

QCoro::Task<ProvisionOutcome> RuntimeProvisioner::provision(QString endpoint, QString model) {
  // The provisioner may be destroyed while stop is awaited; the guard is tested before any member
  // is touched again.
  QPointer<RuntimeProvisioner> self(this);
  co_await stop();
  if (!self) co_return ProvisionOutcome::canceled;
  auto run = std::make_shared<Run>();
  current_ = run;
  ProvisionState fresh;
  fresh.phase = ProvisionPhase::checking;
  fresh.model = model;
  publish(fresh);

  ProvisionOutcome outcome = ProvisionOutcome::failed;
  // C++ allows no co_await inside a catch handler, so the handlers only note how the run ended and
  // the endings are awaited after them.
  std::optional<QString> failed;
  bool canceled = false;
  try {
    outcome = co_await steps(run, endpoint, model);
  } catch (const SetupCanceled&) {
    canceled = true;
  } catch (const Failure& failure) {
    failed = failure.message;
  } catch (...) {
    // Whatever else went wrong ends the run as a failure the panel can show and retry.
    failed = failureText(std::current_exception(), QStringLiteral("Unknown failure"));
  }
  if (canceled) outcome = co_await cancelEnding(run);
  else if (failed) outcome = co_await failureEnding(run, *failed);
  // Fired after the ending, so whoever waits in stop resumes once clean-up is over, not when the
  // cancel was merely asked for.
  run->completion.fire();
  co_return outcome;
}

QCoro::Task<> RuntimeProvisioner::pause(std::chrono::milliseconds duration, const std::shared_ptr<Run>& run) {
  // A cancel cuts the pause short without throwing, so the caller has to check the scope
  // afterwards.
  co_await untilCanceled(services_.sleep(duration), run->scope.signal());
}

QCoro::Task<ProvisionOutcome> RuntimeProvisioner::steps(std::shared_ptr<Run> run, QString endpoint, QString model) {
  const QString name = label();
  const CancelScope& scope = run->scope;
  const bool local = isLoopbackEndpoint(endpoint);
  LocalRuntimeDriver& driver = *services_.driver;
  // Empty until the driver has been asked. An answer from the install check is kept here and
  // reused below.
  std::optional<bool> reachable;

  if (local) {
    const std::shared_ptr<SetupInstaller> installer = services_.installer;
    if (!installer) throw Failure(QStringLiteral("Local %1 installer is unavailable on this platform.").arg(name));
    // A cancel yields none, which reads as "not found"; the check on the next line keeps that from
    // starting an install.
    const bool found = (co_await untilCanceled(installer->isInstalled(), scope.signal())).value_or(false);
    scope.throwIfCanceled(QStringLiteral("setting up ") + name);
    if (!found && installer->countsReachableAsInstalled()) reachable = co_await driver.isReachable(endpoint);
    const bool installed = found || reachable.value_or(false);
    update([installed](ProvisionState& s) { s.installed = s.alreadyInstalled = installed; });
    if (!installed) {
      update([](ProvisionState& s) {
        s.phase = ProvisionPhase::installing;
        s.message = QStringLiteral("starting installer");
      });
      const QString step = QStringLiteral("the ") + name + QStringLiteral(" install");
      std::exception_ptr failure;
      try {
        auto events = installer->install(run->scope);
        for (auto event = co_await events.begin(); event != events.end(); co_await ++event) {
          // Checked at each step the installer yields, so a cancel takes effect even if the
          // installer itself does not look for one.
          if (scope.isCanceled()) throw SetupCanceled(step);
          // A named copy: an init-capture of the yielded text is destroyed twice by this compiler.
          const QString message = (*event).message;
          update([&message](ProvisionState& s) { s.message = message; });
        }
      } catch (const SetupCanceled&) {
        // Cancels pass through unchanged so that provision picks the cancel ending; other errors
        // become a Failure with a text for the user.
        throw;
      } catch (...) {
        failure = std::current_exception();
      }
      if (failure) throw Failure(failureText(failure, QStringLiteral("Unknown failure")));
      scope.throwIfCanceled(step);
      update([](ProvisionState& s) { s.installed = true; });
    }
  } else {
    // Nothing can be installed on a remote machine from here, so the runtime counts as installed
    // and only its answer matters.
    update([](ProvisionState& s) { s.installed = s.alreadyInstalled = true; });
  }

  scope.throwIfCanceled(QStringLiteral("setting up ") + name);
  // This tests whether the driver was asked, not what it said: a "no" from the install check is
  // kept and leads to the start.
  if (!reachable) reachable = co_await driver.isReachable(endpoint);
  // alreadyRunning records what this run found; a server started later sets only `running`.
  update([answered = *reachable](ProvisionState& s) { s.running = s.alreadyRunning = answered; });
  if (!*reachable) {
    if (!local) throw Failure(QStringLiteral("Could not reach remote %1 at %2").arg(name, endpoint));
    update([](ProvisionState& s) {
      s.phase = ProvisionPhase::starting;
      s.message = QStringLiteral("starting service");
    });
    co_await startAndWait(run, endpoint);
    bool answered = false;
    // Each round pauses before it asks. With the defaults, 40 polls of 250 ms make 10 seconds of
    // pauses, plus the time the driver takes to answer.
    for (int poll = 0; poll < services_.polls && !answered; ++poll) {
      scope.throwIfCanceled(QStringLiteral("starting ") + name);
      co_await pause(services_.pollInterval, run);
      // Catches a cancel that cut the pause short, before the driver is asked again.
      scope.throwIfCanceled(QStringLiteral("starting ") + name);
      answered = co_await driver.isReachable(endpoint);
    }
    // A cancel during the last poll must end as a cancel, not as a server that failed to answer.
    scope.throwIfCanceled(QStringLiteral("starting ") + name);
    if (!answered) {
      co_await services_.installer->endStartedService();
      // The server has just been ended, so failureEnding must not end it a second time.
      run->startedService = false;
      bool cleared = false;
      // Failing to clear leftovers is only logged, so the user still gets the message about the
      // unreachable server.
      try {
        cleared = (co_await services_.installer->clearLeftovers()).value_or(false);
      } catch (...) {
        Log::warn(QStringLiteral("[provision] could not clear the leftovers"), {ErrorKindLogField(QStringLiteral("err"), std::current_exception())});
      }
      throw Failure(cleared ? name + QStringLiteral(" did not become reachable, and what was found of it was a leftover from an earlier install. "
                                                   "That has been cleared \u2014 press Retry to install it properly.")
                            : name + QStringLiteral(" did not become reachable after install."));
    }
    // A server that answered stays, whatever the run does next.
    run->startedService = false;
    update([](ProvisionState& s) { s.running = true; });
  }

  scope.throwIfCanceled(QStringLiteral("setting up ") + name);
  const bool present = co_await driver.isModelInstalled(endpoint, model);
  // The phase is `ready` even when the model is missing; modelPresent and the needsDownload
  // outcome tell the difference.
  update([present](ProvisionState& s) {
    s.modelPresent = present;
    s.phase = ProvisionPhase::ready;
  });
  co_return present ? ProvisionOutcome::ready : ProvisionOutcome::needsDownload;
}

QCoro::Task<> RuntimeProvisioner::startAndWait(std::shared_ptr<Run> run, QString endpoint) {
  const QString step = QStringLiteral("starting ") + label();
  // The start command runs in a scope of its own, which the budget or the run's cancel ends.
  CancelScope start;
  const QMetaObject::Connection relay = QObject::connect(run->scope.signal().get(), &CancelToken::cancelled, start.signal().get(),
                                                         [signal = start.signal()] { signal->cancel(QStringLiteral("canceled")); });
  // Two sources can cancel `start`, the budget and the run. This flag tells them apart, since only
  // the run's cancel may end the set-up.
  bool overBudget = false;
  QTimer budget;
  budget.setSingleShot(true);
  QObject::connect(&budget, &QTimer::timeout, start.signal().get(), [&overBudget, signal = start.signal()] {
    overBudget = true;
    signal->cancel(QStringLiteral("over budget"));
  });
  budget.start(services_.startBudget);
  // Set before the command runs, so a cancel or an error halfway through still makes the ending
  // look for a server to end.
  run->startedService = true;
  std::exception_ptr failure;
  try {
    // When `start` is canceled this may simply return without a value, so the checks below cannot
    // rely on an exception.
    co_await untilCanceled(services_.installer->startService(endpoint, portOf(endpoint), start), start.signal());
  } catch (const SetupCanceled&) {
    // The budget's cancel stops only the start command; the polls follow.
    if (!overBudget || run->scope.isCanceled()) failure = std::current_exception();
  } catch (...) {
    failure = std::current_exception();
  }
  budget.stop();
  // The relay's lambda holds the token of `start`; disconnecting lets go of it and stops later
  // cancels from reaching a finished command.
  QObject::disconnect(relay);
  // The run's own cancel comes before any recorded failure, so an error caused by cancelling is
  // not shown as a failed set-up.
  run->scope.throwIfCanceled(step);
  if (failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const SetupCanceled&) {
      throw;
    } catch (...) {
      throw Failure(failureText(failure, QStringLiteral("Unknown failure")));
    }
  }
  // With the default budget this is reached after 8 seconds; the server may still come up, and the
  // polls decide.
  if (overBudget)
    Log::warn(QStringLiteral("[provision] the start command has not returned; polling anyway"),
              {IdLogField(QStringLiteral("runtime"), services_.providerId)});
}

QCoro::Task<ProvisionOutcome> RuntimeProvisioner::failureEnding(std::shared_ptr<Run> run, QString message) {
  QPointer<RuntimeProvisioner> self(this);
  // The server is ended before the clean-ups run. The flag is already false for one that answered,
  // so that one is left running.
  if (run->startedService && services_.installer) co_await services_.installer->endStartedService();
  const QStringList cleaned = co_await run->scope.runCleanups();
  // The provisioner may have gone during the awaits above, and update would touch its state.
  if (!self) co_return ProvisionOutcome::failed;
  update([&](ProvisionState& s) {
    s.phase = ProvisionPhase::failed;
    // update empties both error texts before applying a change, so they last until the next state
    // is published.
    s.errorText = s.errorDetail = message;
    s.cleaned = cleaned;
  });
  co_return ProvisionOutcome::failed;
}

QCoro::Task<ProvisionOutcome> RuntimeProvisioner::cancelEnding(std::shared_ptr<Run> run) {
  QPointer<RuntimeProvisioner> self(this);
  if (run->startedService && services_.installer) co_await services_.installer->endStartedService();
  const QStringList cleaned = co_await run->scope.runCleanups();
  Log::debug(QStringLiteral("[provision] canceled"),
             {IdLogField(QStringLiteral("runtime"), services_.providerId), CountLogField(QStringLiteral("cleaned"), cleaned.size())});
  if (!self) co_return ProvisionOutcome::canceled;
  const QStringList notes = run->scope.notes();
  update([&](ProvisionState& s) {
    s.phase = ProvisionPhase::canceled;
    s.message = cancelSummary(cleaned, notes);
    s.cleaned = cleaned;
    s.notes = notes;
  });
  co_return ProvisionOutcome::canceled;
}

RuntimeProvisioner& RuntimeProvisioners::provisionerFor(const QString& providerId) {
  // operator[] adds an empty slot for a new id. If the factory throws, the slot stays empty and
  // the next call tries again.
  auto& slot = provisioners_[providerId];
  if (!slot) slot = factory_(providerId);
  return *slot;
}

} // namespace corvane::runtimes
