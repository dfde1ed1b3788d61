#pragma once

#include "ai/providers/agent/agent_run.h"
#include "ai/providers/ai_client.h"
#include "ai/providers/tools/tool_registry.h"

#include <QObject>
#include <QSet>
#include <QStringList>

#include <QCoroTask>

#include <memory>
#include <optional>
#include <variant>

namespace corvane {

// Lets a model work with tools until it answers, within the run's turns, calls, time and context
// room. One runner serves one run; its events stop with runEnded.
class AgentRunner : public QObject {
  Q_OBJECT

 public:
  AgentRunner(std::shared_ptr<AiClient> client, AiSettings settings, AgentClock clock = systemAgentClock());

  // Throws AgentTimeout past the time budget and NoToolCallError when the model will not call a
  // tool, each after the end of the run was logged and announced. A failing model turn is not
  // thrown: it ends the run as failed, with the error in the result.
  QCoro::Task<AgentRunResult> run(AgentRunRequest request);

 signals:
  void eventOccurred(const corvane::AgentEvent& event);

 private:
  struct Reply {
    QString text;
    QList<ToolCall> calls;
    QList<ThinkingBlock> thinking;
  };
  using TurnOutcome = std::variant<Reply, AgentRunResult>;
  struct CallResult {
    ToolCall call;
    QString text;
    bool isError = false;
    bool succeeded = false;
  };

  QCoro::Task<AgentRunResult> loop();
  QCoro::Task<TurnOutcome> modelTurn(std::optional<nlohmann::ordered_json> declarations, bool closing);
  QCoro::Task<std::optional<AgentRunResult>> handleCalls(QList<ToolCall> calls);
  std::optional<AgentRunResult> applyAnswerRules(const QString& text);
  QCoro::Task<AgentRunResult> closingTurn(AgentEndReason reason);
  // None when the run was cancelled while the tool ran: its late result is dropped.
  QCoro::Task<std::optional<CallResult>> dispatchTool(ToolCall call);
  QCoro::Task<std::optional<ToolResult>> invokeUntilCancelled(QString name, nlohmann::json arguments);

  AgentRunResult end(AgentRunState state, AgentEndReason reason, std::exception_ptr error = nullptr);
  void emitEvent(AgentEvent::Kind kind, const QString& text = {});
  bool cancelled() const;
  qint64 elapsedMs(const QDateTime& since) const;
  void appendAssistantTurn(const Reply& reply, const QList<ToolCall>& calls);
  QList<RequestMessage> resultMessages(const QList<CallResult>& results) const;
  void appendResults(const QList<CallResult>& results);
  void appendAssistantText(const QString& text);
  void appendUser(const QString& text);
  bool conversationHasResultOf(const QString& toolName) const;
  QString addCallsLeft(const QString& text) const;
  bool isTerminal(const ToolCall& call) const;

  std::shared_ptr<AiClient> client_;
  AiSettings settings_;
  AgentClock clock_;

  AgentRunRequest request_;
  QDateTime start_;
  int turns_ = 0;
  int toolCalls_ = 0;
  QList<RequestMessage> conversation_;
  QString answer_;
  bool textProtocol_ = false;
  QList<ModelTool> tools_;
  std::shared_ptr<const ToolRegistry> registry_;
  QMap<QString, QString> unavailable_;
  std::optional<nlohmann::ordered_json> declarations_;
  nlohmann::ordered_json declarationByName_ = nlohmann::ordered_json::object();
  QStringList finishingTools_;
  bool nudgedFirst_ = false;
  bool nudgedFinishing_ = false;
  bool nudgedRequired_ = false;
  ContextFit fit_;
  int outputTokens_ = 0;
  int schemaTokens_ = 0;
  bool ended_ = false;
};

} // namespace corvane
