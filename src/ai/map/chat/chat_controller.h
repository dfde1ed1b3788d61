#pragma once

#include "ai/map/chat/chat_state.h"
#include "ai/map/chat/chat_store.h"
#include "ai/map/chat/chat_trimming.h"
#include "ai/providers/agent/article_agent.h"
#include "ai/providers/jobs/ai_job_registry.h"
#include "articles/grounding/grounding_service.h"
#include "model/map_document.h"
#include "platform/cancel_token.h"
#include "settings/ai_settings.h"
#include "storage/store/coroutine_waiters.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class AiClient;
class AiSettingsSource;
class UndoHistories;

// The grounding lookup of a chat turn: the turn's weighted texts and the question with the one
// before it. None when the article data is off or the lookup was given up.
using ChatGroundingLookup =
    std::function<QCoro::Task<std::optional<GroundingResult>>(QList<WeightedText> texts, GroundingFocus focus)>;

// What a chat controller works with, from the composition root.
struct ChatServices {
  UndoHistories* histories = nullptr;
  AiSettingsSource* settings = nullptr;
  AiJobRegistry* jobs = nullptr;
  std::function<std::shared_ptr<AiClient>()> client;
  // Whether a turn goes through the article tools with these settings; empty: never.
  std::function<bool(const AiSettings&)> articleToolsUsable;
  ArticleAgentRun articleAgent;
  // Empty: no grounding papers.
  ChatGroundingLookup grounding;
  LearnedContextLookup learnedContext;
};

// What a question is asked about: the map, and for a node chat the node with the context the
// editor hands along.
struct ChatSubject {
  QString mapId;
  MapDocument map;
  std::optional<MapNode> node;
  QList<MapNode> nodes;
};

// A question and its reply as they were before a resend replaced them.
struct ReplacedChatPair {
  ChatMessage question;
  std::optional<ChatMessage> reply;
  bool operator==(const ReplacedChatPair&) const = default;
};

// "map:" and the map id, or "node:" and the node id.
QString mapChatKey(const QString& mapId);
QString nodeChatKey(const QString& nodeId);

// The conversation of one chat key: loads the stored messages, runs one turn per question (the
// article tools, or grounding papers and a streamed reply with one citation retry), publishes
// the state the chat panel draws, and saves every finished message through the map's work
// queue. One turn at a time; each holds the model from the job registry until it ended.
class ChatController : public QObject, public std::enable_shared_from_this<ChatController> {
  Q_OBJECT
 public:
  enum class ToolTurnOutcome { answered, ended, notServed, without };

  ChatController(ChatServices services, QString chatKey, QObject* parent = nullptr);
  ~ChatController() override;

  const QString& chatKey() const { return chatKey_; }
  const ChatState& state() const { return state_; }
  // The running turn's cancel token; none between turns.
  const std::shared_ptr<CancelToken>& cancelToken() const { return cancel_; }
  // From a question taken until its turn saved what it keeps.
  bool turnRunning() const { return turnRunning_; }
  bool isDisposed() const { return disposed_; }

  // Reads the stored conversation when it is not the one loaded, and publishes it.
  QCoro::Task<> loadMapChat(QString mapId);
  QCoro::Task<> loadNodeChat(QString mapId, QString nodeId);

  // Takes the question and starts its turn, or refuses: while a turn runs, for an empty text,
  // with settings not ready, or with the model held by another job (the last two say why in the
  // state's error). True when the question was taken.
  bool send(QString text, ChatSubject subject);
  // Completes once no turn runs.
  QCoro::Task<> whenIdle();
  // Stop: cancels the running turn ("user_cancelled"); the turn keeps nothing.
  void stop();

  // Asks the user message `messageId` again, regenerating only the reply right after it. The
  // replaced pair when a reply was replaced and a new one kept; none otherwise.
  QCoro::Task<std::optional<ReplacedChatPair>> resend(QString messageId, ChatSubject subject);
  // Puts the replaced question and reply back in the state and the store, those still present.
  QCoro::Task<> restoreReplacedPair(ReplacedChatPair pair, QString mapId, std::optional<QString> nodeId);
  // The message's HTML (none: cleared), in the state and in the stored row's HTML only.
  QCoro::Task<> setMessageHtml(QString messageId, std::optional<QString> html, std::optional<QString> nodeId);
  QCoro::Task<> deleteMessage(QString messageId, std::optional<QString> nodeId);
  // Deletes the stored conversation, then empties the state; refused (false) while a turn runs,
  // and false when the delete failed, which leaves the conversation shown.
  QCoro::Task<bool> clearConversation(QString mapId, std::optional<QString> nodeId);

  // The settings when loaded and configured; else none, with the reason in the state's error.
  std::optional<AiSettings> readySettings();
  // A chat job on the registry; when refused, the holder's notice goes into the state's error.
  std::optional<AiJobLease> acquireModel(const ChatSubject& subject);

  // Nothing more is published or saved; a running turn is cancelled and ends quietly.
  void dispose();

 signals:
  void changed();
  void turnEnded();

 private:
  struct Turn;
  struct ExistingPair {
    QString userId;
    QString assistantId;
  };

  static QCoro::Task<> runSend(std::shared_ptr<ChatController> self, AiJobLease lease, QString text, ChatSubject subject,
                               AiSettings settings);
  QCoro::Task<bool> runTurn(Turn& turn);
  QCoro::Task<ToolTurnOutcome> runToolTurn(Turn& turn);
  QCoro::Task<> streamReply(Turn& turn, QList<ChatMessage> request);
  QCoro::Task<bool> endFailed(Turn& turn, std::exception_ptr failure);
  void endCancelled(Turn& turn);
  QCoro::Task<> saveAsInState(ChatScope scope, ExistingPair pair);
  QCoro::Task<> load(ChatScope scope);

  // The history that fits the model's window beside the system text and the question; publishes
  // how many earlier messages it left out.
  QList<ChatMessage> trimHistory(const Turn& turn, const QString& systemText);
  // Appends the question (and, with `withReply`, a streaming reply placeholder) and takes them
  // as the turn's messages.
  void appendQuestion(Turn& turn, const QString& rawPrompt, bool withReply);
  void updateMessage(const QString& id, const std::function<void(ChatMessage&)>& transform);
  void discardReply(const QString& assistantId, const std::optional<ReplacedChatPair>& previous);
  void publish(ChatState state);
  void beginTurn();
  void endTurn();

  ChatServices services_;
  QString chatKey_;
  ChatState state_;
  std::optional<ChatScope> loaded_;
  // The map of the loaded conversation or of the last question: where the message actions write.
  QString mapId_;
  std::shared_ptr<CancelToken> cancel_;
  bool turnRunning_ = false;
  bool disposed_ = false;
  CoroutineWaiters idle_;
};

} // namespace corvane
