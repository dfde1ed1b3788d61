/*
 * Replaces the preparing, the model and the writing behind the extend dialog state with queues,
 * flags and counters that a test sets and reads. The state calls prepare, which gives the next
 * entry of `prepared`; if that is a ready session, it goes on to request() for an answer and
 * apply() for a write. A queue gives its entries in order and keeps the last one, so one entry
 * serves any number of calls. The callbacks from services() capture the struct's address, so it
 * must stay in place and outlive the states built on it.
 */
#pragma once

#include "ai/providers/jobs/ai_job_registry.h"
#include "analysis/engine/manual/manual_expansion.h"
#include "analysis/runs/extend/extend_from_code_dialog_state.h"

#include <QCoroSignal>
#include <QPointer>

#include <deque>

namespace corvane::test {

// A prepared extend from code whose answers are scripted; a held request waits until it is let go or
// stopped.
class ScriptedExtendSession : public ExtendFromCodeSession {
 public:
  QCoro::Task<ManualAnswer> request(std::shared_ptr<CancelToken> stop) override {
    ++requests;
    if (hold) {
      // A second token serves as a one-time signal that either letGo() or the caller's stop can
      // fire. Which of them did is read afterwards from `stop` itself.
      const std::shared_ptr<CancelToken> gate = CancelToken::create();
      gate_ = gate;
      QObject::connect(stop.get(), &CancelToken::cancelled, gate.get(), [gate] { gate->cancel(QStringLiteral("stop")); });
      // A token cancelled before the connect above has already sent its signal, and waiting for it
      // would hang.
      if (!stop->isCancelled()) co_await qCoro(gate.get(), &CancelToken::cancelled);
    }
    // A stop wins over a scripted answer and leaves the queue untouched, so a retry still finds
    // it. An empty queue gives the stopped answer as well.
    if (stop->isCancelled() || answers.empty()) co_return ManualAnswer(ManualStopped{});
    ManualAnswer answer = answers.front();
    // With A and B queued, the requests get A, B, B and so on.
    if (answers.size() > 1) answers.pop_front();
    co_return answer;
  }

  QCoro::Task<ManualApplyOutcome> apply(ManualProposals proposals) override {
    // Recorded whatever the outcome, so a refused write shows up here too.
    applied.push_back(std::move(proposals));
    ManualApplyOutcome outcome = applyOutcome;
    co_return outcome;
  }

  // Closing just counts and does not open the gate: a held request ends through its stop token or
  // letGo().
  void close() override { ++closes; }

  void watchToolCalls(QObject* receiver, std::function<void(const QString&)> seen) override {
    receiver_ = receiver;
    seen_ = std::move(seen);
  }

  // The held request goes on.
  void letGo() {
    if (const auto gate = gate_.lock()) gate->cancel(QStringLiteral("go"));
  }
  void toolCall(const QString& text) {
    // The QPointer turns null when the receiver is destroyed, so a tool call after that, or after
    // close(), is dropped instead of reaching a dead object.
    if (receiver_ && closes == 0) seen_(text);
  }

  std::deque<ManualAnswer> answers;
  bool hold = false;
  ManualApplyOutcome applyOutcome = ManualApplied{};
  std::vector<ManualProposals> applied;
  int requests = 0;
  int closes = 0;

 private:
  std::weak_ptr<CancelToken> gate_;
  QPointer<QObject> receiver_;
  std::function<void(const QString&)> seen_;
};

inline ProposedChild proposedChild(const QString& key, const QString& title, const QString& detail = {}) {
  return {.key = key, .kind = QStringLiteral("module"), .title = title, .detail = detail, .evidence = {}};
}

// Proposals with `adds` children to add, one node to update and one kept as the user wrote it.
inline ManualProposals mixedProposals(int adds) {
  ManualProposals proposals;
  for (int i = 1; i <= adds; ++i) {
    const ProposedChild child = proposedChild(QStringLiteral("module.a%1").arg(i), QStringLiteral("Added %1").arg(i),
                                              i == 1 ? QStringLiteral("Reads the cart.") : QString());
    proposals.children.push_back(child);
    proposals.toAdd.push_back(child);
  }
  proposals.children.push_back(proposedChild(QStringLiteral("module.u"), QStringLiteral("Tokens")));
  proposals.toUpdate << ManualUpdate{{ManualField::title, ManualField::stale}, QStringLiteral("Tokens"), QStringLiteral("module.u"),
                                     QStringLiteral("n-u"), QStringLiteral("Lexer")};
  proposals.children.push_back(proposedChild(QStringLiteral("module.k"), QStringLiteral("Grammar")));
  proposals.kept << ManualKept{{ManualField::title, ManualField::detail}, QStringLiteral("module.k"), QStringLiteral("n-k"),
                               QStringLiteral("Our grammar")};
  proposals.children.push_back(proposedChild(QStringLiteral("module.same"), QStringLiteral("Same")));
  return proposals;
}

// Only one node kept as the user wrote it: nothing to accept.
inline ManualProposals onlyKept() {
  ManualProposals proposals;
  proposals.children.push_back(proposedChild(QStringLiteral("module.k"), QStringLiteral("Grammar")));
  proposals.kept << ManualKept{{ManualField::detail}, QStringLiteral("module.k"), QStringLiteral("n-k"), QStringLiteral("Grammar")};
  return proposals;
}

// The state's services over a scripted prepare step: each prepare gives the next outcome of `prepared`
// (the last one again once only it is left).
struct ScriptedExtendServices {
  ExtendFromCodeDialogServices services() {
    ExtendFromCodeDialogServices made;
    made.jobs = &jobs;
    made.prepare = [this](std::shared_ptr<CancelToken> stop) { return prepareNext(std::move(stop)); };
    made.projectFolderName = [] { return QStringLiteral("shop"); };
    made.relocateFolder = [this] { return relocateAnswer(); };
    made.applied = [this](const EditBatchOutcome&) { ++appliedCalls; };
    made.runDiagnostics = [this](QWidget*) { ++diagnostics; };
    return made;
  }

  // The stop token is ignored, so preparing cannot be held or stopped here. `prepared` must not be
  // empty, as front() is read without a check.
  QCoro::Task<ExtendFromCodePrepared> prepareNext(std::shared_ptr<CancelToken>) {
    ++prepares;
    ExtendFromCodePrepared next = prepared.front();
    if (prepared.size() > 1) prepared.pop_front();
    co_return next;
  }
  QCoro::Task<std::optional<QString>> relocateAnswer() {
    ++relocations;
    std::optional<QString> answer = relocated;
    co_return answer;
  }

  AiJobRegistry jobs;
  std::shared_ptr<ScriptedExtendSession> session = std::make_shared<ScriptedExtendSession>();
  // Copies the pointer in `session`, which must therefore be declared first. A test that replaces
  // `session` later has to replace this queue as well.
  std::deque<ExtendFromCodePrepared> prepared{ExtendFromCodeReady{session}};
  // Empty by default, which stands for a relocation that worked.
  std::optional<QString> relocated;
  int prepares = 0;
  int relocations = 0;
  int appliedCalls = 0;
  int diagnostics = 0;
};

} // namespace corvane::test
