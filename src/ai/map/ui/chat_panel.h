#pragma once

#include "ai/map/chat/chat_controllers.h"
#include "app/frame/keyed_widget_slot.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace corvane {

class AiJobRegistry;
class AiSettingsSource;
class ChatMessageList;
class ChatMessageTile;
class ClipboardService;
class MessageBarHost;
class ProgressCircle;
class RichTextController;
class RichTextField;
class UrlLauncher;
struct AiJobBlocker;

// What the chat screen works with, from the editor's AI services.
struct ChatPanelServices {
  ChatControllers* chats = nullptr;
  AiSettingsSource* settings = nullptr;
  AiJobRegistry* jobs = nullptr;
  UrlLauncher* links = nullptr;
  ClipboardService* clipboard = nullptr;
  // Opens the settings screen on its AI tab; with `diagnose` it tests the connection once.
  std::function<void(bool diagnose)> openAiSettings;
  // Readies the article data in the background, when it is on and the model uses no tools, so
  // that the first question's grounding is quick. Empty: nothing to ready.
  std::function<QCoro::Task<>()> pinArticleDataEarly;
};

// The chat about a map, or about one node of it, as a screen of its own: the conversation of its
// chat key, the question's input and the state of the reply as it streams. The conversation
// lives in the key's controller: closing the panel lets a streaming reply finish and be stored.
class ChatPanel : public QWidget {
  Q_OBJECT
 public:
  ChatPanel(ChatPanelServices services, ChatSubject subject, QWidget* parent = nullptr);
  ~ChatPanel() override;

  const QString& chatKey() const { return chatKey_; }
  ChatController& controller() const { return *hold_; }
  MessageBarHost& messages() const { return *messages_; }
  ChatMessageList* list() const { return list_; }
  RichTextController* input() const { return input_.get(); }
  bool holdsScroll() const { return holdScroll_; }

  // Send: the input's trimmed text goes to the controller, and the input is emptied only when
  // the controller took it.
  void send();
  void resend(const QString& messageId);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static QCoro::Task<> openConversation(QPointer<ChatPanel> panel, std::shared_ptr<ChatController> controller, ChatSubject subject,
                                        std::function<QCoro::Task<>()> pin);
  static QCoro::Task<> runResend(QPointer<ChatPanel> panel, std::shared_ptr<ChatController> controller, QString messageId,
                                 ChatSubject subject, bool hold);
  static QCoro::Task<> runUndo(QPointer<ChatPanel> panel, std::shared_ptr<ChatController> controller, ReplacedChatPair pair,
                               QString mapId, std::optional<QString> nodeId);
  static QCoro::Task<> confirmThenClear(QPointer<ChatPanel> panel, std::shared_ptr<ChatController> controller);

  QWidget* buildHeader();
  QWidget* buildEmptyState();
  QWidget* buildInputBar();
  void render();
  void renderHeader(const ChatState& state);
  void renderBanners(const ChatState& state, const std::optional<AiJobBlocker>& busy);
  void renderInputBar(const ChatState& state, bool busy);
  void renderResend(const ChatState& state, bool busy);
  void stateChanged();
  void scrollToNewest();
  void fitInput();
  void connectTile(ChatMessageTile* tile);
  void copyMessage(const QString& id);
  void goBack();
  std::optional<QString> nodeId() const;
  bool configured() const;

  ChatPanelServices services_;
  ChatSubject subject_;
  QString chatKey_;
  ChatControllers::Hold hold_;
  MessageBarHost* messages_ = nullptr;
  bool shownOnce_ = false;
  bool holdScroll_ = false;
  bool scrollPending_ = false;

  QToolButton* cloud_ = nullptr;
  QToolButton* clear_ = nullptr;
  QStackedWidget* body_ = nullptr;
  QWidget* empty_ = nullptr;
  QLabel* emptyTitle_ = nullptr;
  QLabel* emptyText_ = nullptr;
  ChatMessageList* list_ = nullptr;
  QLabel* omitted_ = nullptr;
  std::unique_ptr<KeyedWidgetSlot> errorSlot_;
  std::unique_ptr<KeyedWidgetSlot> busySlot_;
  QStackedWidget* inputBar_ = nullptr;
  QPushButton* configure_ = nullptr;
  QWidget* inputRow_ = nullptr;
  std::unique_ptr<RichTextController> input_;
  RichTextField* inputField_ = nullptr;
  ProgressCircle* ring_ = nullptr;
  QPushButton* send_ = nullptr;
  QPushButton* stop_ = nullptr;
  QString resendLabel_;
  bool resendEnabled_ = false;
};

} // namespace corvane
