/*
 * Drives the dialog's run, apply and relocate actions as coroutines that may still be suspended
 * when the dialog closes or is destroyed. A run takes the model's lease, prepares a session unless
 * one is already there, asks it for proposals and gives the lease back; apply then writes those
 * proposals through the same session. What the view shows is held in the answer, refusal and
 * blocker, with changed() emitted after updates and finished() once the changes are applied.
 * close() ends the shown state for good, and later steps test it before they report anything.
 */
#include "analysis/runs/extend/extend_from_code_dialog_state.h"

#include "ai/providers/jobs/ai_job_registry.h"
#include "app/log/fire_and_forget.h"
#include "app/log/log.h"

#include <utility>

namespace corvane {

namespace {
const QString extendAction = QStringLiteral("extend from code");
} // namespace

ExtendFromCodeDialogState::ExtendFromCodeDialogState(ExtendFromCodeDialogServices services, QString mapId,
                                                     QString nodeId, QObject* parent)
    : QObject(parent), services_(std::move(services)), mapId_(std::move(mapId)), nodeId_(std::move(nodeId)) {
  watchJobs();
}

ExtendFromCodeDialogState::~ExtendFromCodeDialogState() { close(); }

QString ExtendFromCodeDialogState::projectFolderName() const {
  return services_.projectFolderName ? services_.projectFolderName() : QString();
}

bool ExtendFromCodeDialogState::canAccept() const {
  // Only proposals that contain changes can be accepted; a stopped answer or none at all gives a
  // null pointer here.
  const auto* proposals = answer_ ? std::get_if<ManualProposals>(&*answer_) : nullptr;
  return !running_ && !applying_ && !applied_ && proposals && proposals->hasChanges();
}

void ExtendFromCodeDialogState::run() {
  if (!shown_ || running_) return;
  fireAndForget(runSteps());
}

void ExtendFromCodeDialogState::stop() {
  if (cancelToken_) cancelToken_->cancel(QStringLiteral("user"));
  if (!shown_) return;
  // Shown at once, without waiting for the run to return. running_ stays true until then, so a new
  // run cannot start over the old one.
  answer_ = ManualStopped{};
  emit changed();
}

void ExtendFromCodeDialogState::apply() {
  if (!shown_ || !session_ || !canAccept()) return;
  fireAndForget(applySteps());
}

void ExtendFromCodeDialogState::relocateFolder() {
  if (!shown_ || !services_.relocateFolder) return;
  fireAndForget(relocateSteps());
}

void ExtendFromCodeDialogState::close() {
  // Makes a second call harmless, such as the destructor's after an explicit close.
  if (!shown_) return;
  shown_ = false;
  if (cancelToken_) cancelToken_->cancel(QStringLiteral("sheet_closed"));
  // The run's own step gives the model back once it returns; the session reports nothing more.
  if (session_) session_->close();
}

void ExtendFromCodeDialogState::watchJobs() {
  if (!services_.jobs) return;
  connect(services_.jobs, &AiJobRegistry::currentChanged, this, [this](const AiJob& current) {
    // Retries by itself a run that was refused because the model was busy, once the current job no
    // longer conflicts with an analysis.
    if (shown_ && blocker_ && !current.conflictsWith(AiActivityKind::analysis)) run();
  });
}

void ExtendFromCodeDialogState::toolCallSeen(const QString& text) {
  if (!shown_) return;
  ++toolCalls_;
  lastToolText_ = text;
  emit changed();
}

QCoro::Task<> ExtendFromCodeDialogState::runSteps() {
  // Becomes null when the object is destroyed during a wait, which a captured `this` could not
  // tell.
  const QPointer<ExtendFromCodeDialogState> self(this);
  AiJobAcquireResult acquired =
      services_.jobs->acquire(AiActivityKind::analysis, mapId_, projectFolderName(), nodeId_);
  if (const auto* busy = std::get_if<AiJobBusy>(&acquired)) {
    blocker_ = modelBusyNotice(busy->blocking, AiActivityKind::analysis, extendAction)
                   .value_or(AiJobBlocker{QStringLiteral("The model is in use."), {}});
    emit changed();
    co_return;
  }
  // Held by this step, not by the state: a closed dialog gives the model back once the step returns.
  AiJobLease lease = std::move(std::get<AiJobGranted>(acquired).lease);
  // Each run has its own token, so a cancelled earlier run does not stop the next one.
  const std::shared_ptr<CancelToken> token = CancelToken::create();
  cancelToken_ = token;
  lease.setStopAction([self] {
    if (self) self->stop();
  });
  leaseHeld_ = true;
  blocker_.reset();
  refusal_.reset();
  answer_.reset();
  running_ = true;
  startedAt_ = services_.clock();
  toolCalls_ = 0;
  lastToolText_.reset();
  emit changed();

  const auto shown = [self] { return self && self->shown_; };
  try {
    // A session from an earlier run is used again, so asking a second time skips the preparation.
    std::shared_ptr<ExtendFromCodeSession> session = session_;
    if (!session) {
      // Copied into the coroutine, so the callable outlives the state's own services while the
      // preparation is awaited.
      const ExtendFromCodePrepare prepare = services_.prepare;
      QCoro::Task<ExtendFromCodePrepared> preparing = prepare(token);
      ExtendFromCodePrepared prepared = co_await preparing;
      if (const auto* ready = std::get_if<ExtendFromCodeReady>(&prepared)) {
        if (!shown() || token->isCancelled()) {
          // The session was not stored in session_, so close() cannot reach it and it has to be
          // closed here.
          ready->session->close();
          if (shown()) answer_ = ManualStopped{};
        } else {
          session_ = ready->session;
          session_->watchToolCalls(this, [this](const QString& text) { toolCallSeen(text); });
          session = session_;
          emit changed();  // the waiting row now reads the code of the project
        }
      } else if (shown()) {
        const QString message = std::get<ManualExpansionRefused>(prepared).message;
        // A refusal that follows a cancel is shown as stopped, not as an error.
        if (token->isCancelled()) answer_ = ManualStopped{};
        else refusal_ = message.isEmpty() ? manual_text::startFailed : message;
      }
    }
    if (session_ && session == session_ && shown()) {
      // A token cancelled before the request leaves this value in place, and the session is not
      // asked.
      ManualAnswer answer = ManualStopped{};
      if (!token->isCancelled()) {
        QCoro::Task<ManualAnswer> asking = session->request(token);
        answer = co_await asking;
      }
      if (shown()) answer_ = std::move(answer);
    }
  } catch (...) {
    Log::error(QStringLiteral("[analysis] a manual expansion could not be run"), {}, std::current_exception());
    if (shown()) refusal_ = manual_text::startFailed;
  }
  // Released before the test of self, so the model is given back even when the dialog is gone.
  lease.release();
  if (!self) co_return;
  leaseHeld_ = false;
  running_ = false;
  if (shown_) emit changed();
}

QCoro::Task<> ExtendFromCodeDialogState::applySteps() {
  const QPointer<ExtendFromCodeDialogState> self(this);
  // This copy of the pointer keeps the session alive through the wait.
  const std::shared_ptr<ExtendFromCodeSession> session = session_;
  // Copied rather than moved out, so the answer stays in place if the write throws. canAccept(),
  // tested in apply(), ensures that the answer holds proposals.
  ManualProposals proposals = std::get<ManualProposals>(*answer_);
  applying_ = true;
  emit changed();
  const auto shown = [self] { return self && self->shown_; };
  std::optional<ManualApplyOutcome> outcome;
  try {
    QCoro::Task<ManualApplyOutcome> applying = session->apply(std::move(proposals));
    outcome = co_await applying;
  } catch (...) {
    Log::error(QStringLiteral("[analysis] a manual expansion could not be written"), {}, std::current_exception());
  }
  if (!shown()) co_return;
  applying_ = false;
  if (!outcome) {
    refusal_ = manual_text::startFailed;
  } else if (const auto* notApplied = std::get_if<ManualNotApplied>(&*outcome)) {
    // With the answer gone canAccept() is false, so these proposals cannot be applied again; a new
    // run is needed.
    answer_.reset();
    refusal_ = notApplied->message;
  } else {
    // Set before the callback and the signal, so canAccept() is already false for whoever reacts
    // to them.
    applied_ = true;
    if (services_.applied) services_.applied(std::get<ManualApplied>(*outcome).outcome);
    emit finished();
    co_return;
  }
  emit changed();
}

QCoro::Task<> ExtendFromCodeDialogState::relocateSteps() {
  const QPointer<ExtendFromCodeDialogState> self(this);
  const auto relocate = services_.relocateFolder;
  QCoro::Task<std::optional<QString>> picking = relocate();
  const std::optional<QString> result = co_await picking;
  if (!self || !self->shown_) co_return;
  // No text means go on with a new run, a non-empty text is the refusal to show, and an empty text
  // leaves everything as it was.
  if (!result) {
    run();
  } else if (!result->isEmpty()) {
    refusal_ = *result;
    emit changed();
  }
}

} // namespace corvane
