/*
 * Adapts a manual expansion to the session interface that the dialog works with. The returned
 * prepare step runs the preparation, then yields either the refusal or a session wrapping the
 * finished expansion. Requests, the apply and tool-call events all go through that one shared
 * expansion, and closing or destroying the session closes it.
 */
#include "analysis/runs/extend/extend_from_code_session.h"

#include "analysis/engine/manual/manual_expansion.h"
#include "model/node_measurer.h"

namespace corvane {

namespace {

class ManualExpansionSession : public ExtendFromCodeSession {
 public:
  ManualExpansionSession(std::shared_ptr<ManualExpansion> expansion, std::function<NodeMeasurer()> measurer,
                         UndoHistory* history)
      : expansion_(std::move(expansion)), measurer_(std::move(measurer)), history_(history) {}
  ~ManualExpansionSession() override { expansion_->close(); }

  QCoro::Task<ManualAnswer> request(std::shared_ptr<CancelToken> stop) override {
    // This copy sits in the coroutine frame, so the expansion outlives the wait even if the
    // session is destroyed meanwhile. Nothing after the suspension may touch a member.
    const std::shared_ptr<ManualExpansion> expansion = expansion_;
    QCoro::Task<ManualAnswer> asked = expansion->request(std::move(stop));
    co_return co_await asked;
  }

  QCoro::Task<ManualApplyOutcome> apply(ManualProposals proposals) override {
    const std::shared_ptr<ManualExpansion> expansion = expansion_;
    // The measurer is fetched at apply time, not when the session was made, and an empty function
    // falls back to a default one. Members are read before the wait, as in request().
    NodeMeasurer measurer = measurer_ ? measurer_() : NodeMeasurer();
    QCoro::Task<ManualApplyOutcome> applied = expansion->apply(std::move(proposals), std::move(measurer), history_);
    co_return co_await applied;
  }

  void close() override { expansion_->close(); }

  void watchToolCalls(QObject* receiver, std::function<void(const QString&)> seen) override {
    // Using the receiver as the connection's context makes Qt drop the connection when it is
    // destroyed. Events other than a tool start are ignored.
    QObject::connect(&expansion_->events(), &ExpansionRequester::eventOccurred, receiver,
                     [seen = std::move(seen)](const AgentEvent& event) {
                       if (event.kind == AgentEvent::Kind::toolStarted) seen(event.text);
                     });
  }

 private:
  std::shared_ptr<ManualExpansion> expansion_;
  std::function<NodeMeasurer()> measurer_;
  UndoHistory* history_;
};

} // namespace

ExtendFromCodePrepare manualExpansionPrepare(ManualExpansionServices services, QString mapId, QString nodeId,
                                             QString sheetId, std::function<NodeMeasurer()> measurer,
                                             UndoHistory* history) {
  return [=](std::shared_ptr<CancelToken> stop) -> QCoro::Task<ExtendFromCodePrepared> {
    // Copies: the step may outlive the function object that started it.
    const ManualExpansionServices held = services;
    const QString map = mapId, node = nodeId, sheet = sheetId;
    const std::function<NodeMeasurer()> measure = measurer;
    UndoHistory* const undo = history;
    QCoro::Task<ManualPrepareOutcome> preparing = prepareManualExpansion(held, std::move(stop), map, node, sheet);
    ManualPrepareOutcome outcome = co_await preparing;
    if (auto* refused = std::get_if<ManualExpansionRefused>(&outcome)) {
      // On a refusal no session is created, so the caller has nothing to close.
      ExtendFromCodePrepared answer = *refused;
      co_return answer;
    }
    ExtendFromCodePrepared answer = ExtendFromCodeReady{std::make_shared<ManualExpansionSession>(
        std::get<ManualExpansionReady>(outcome).expansion, measure, undo)};
    co_return answer;
  };
}

} // namespace corvane
