/*
 * Builds one chat screen, for a whole map or for one of its nodes, and keeps it in step with a
 * shared chat controller. The constructor creates the widgets once. After that, signals from the
 * controller, the settings and the job registry lead to render(), which derives visibility, texts
 * and enabled states again from the current values. User actions go the other way, to the
 * controller, and their results come back through its signals. Work that waits runs in coroutines
 * that take the controller as a shared pointer and the panel as a QPointer, so it can outlast the
 * panel and must test the pointer after each wait before touching a widget.
 */
#include "ai/map/ui/chat_panel.h"

#include "ai/map/ui/chat_confirmations.h"
#include "ai/map/ui/chat_icons.h"
#include "ai/map/ui/chat_message_list.h"
#include "ai/map/ui/chat_message_tile.h"
#include "ai/providers/jobs/ai_job_registry.h"
#include "ai/providers/provider_catalogue.h"
#include "ai/providers/ui/ai_failure_card.h"
#include "ai/providers/ui/ai_job_blocker_banner.h"
#include "app/frame/buttons.h"
#include "app/frame/message_bar.h"
#include "app/frame/page_stack.h"
#include "app/frame/plain_text.h"
#include "app/frame/progress_circle.h"
#include "app/log/fire_and_forget.h"
#include "platform/clipboard_service.h"
#include "settings/ai_settings_source.h"
#include "view/ui/rich_text_controller.h"
#include "view/ui/rich_text_field.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

// Limits in pixels for the height of the input field; fitInput() moves it between them as the text
// grows.
constexpr int kInputMinimum = 44;
constexpr int kInputMaximum = 160;
constexpr std::chrono::milliseconds kCopiedFor{2000};


// Only called for a count above zero: render() hides the hint at zero. One has its own sentence,
// so 1 gives "The earliest message was…" and 3 gives "3 earlier messages were…".
QString omittedText(int count) {
  if (count == 1) return QStringLiteral("The earliest message was not sent to the model: the chat is too long for it.");
  return QString::number(count) + QStringLiteral(" earlier messages were not sent to the model: the chat is too long for it.");
}

} // namespace

// The order matters here: the hold on the controller is taken first because the signals and
// render() read through it, and render() comes last because it touches widgets from all the build
// steps.
ChatPanel::ChatPanel(ChatPanelServices services, ChatSubject subject, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), subject_(std::move(subject)) {
  setObjectName(QStringLiteral("chat_panel"));
  // A node chat is keyed by the node's id alone and a map chat by the map's id, so panels for the
  // same subject ask for the same key.
  chatKey_ = subject_.node ? nodeChatKey(subject_.node->id) : mapChatKey(subject_.mapId);
  hold_ = services_.chats->hold(chatKey_);
  messages_ = new MessageBarHost(this);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(buildHeader());

  body_ = new QStackedWidget;
  empty_ = buildEmptyState();
  list_ = new ChatMessageList(*services_.links);
  // Connected before the first render(), since showing messages makes tiles and each needs its
  // signals wired and its resend label set.
  connect(list_, &ChatMessageList::tileMade, this, &ChatPanel::connectTile);
  body_->addWidget(empty_);
  body_->addWidget(list_);
  column->addWidget(body_, 1);

  auto* notices = new QVBoxLayout;
  notices->setContentsMargins(16, 4, 16, 0);
  notices->setSpacing(6);
  omitted_ = plainLabel();
  omitted_->setObjectName(QStringLiteral("omitted-earlier-hint"));
  omitted_->setWordWrap(true);
  QPalette muted = omitted_->palette();
  muted.setColor(QPalette::WindowText, muted.color(QPalette::PlaceholderText));
  omitted_->setPalette(muted);
  notices->addWidget(omitted_);
  auto* errorHolder = new QVBoxLayout;
  auto* busyHolder = new QVBoxLayout;
  notices->addLayout(errorHolder);
  notices->addLayout(busyHolder);
  // The two holders fix the order of the banners: a failure stands above the busy notice,
  // whichever appears first.
  errorSlot_ = std::make_unique<KeyedWidgetSlot>(errorHolder);
  busySlot_ = std::make_unique<KeyedWidgetSlot>(busyHolder);
  column->addLayout(notices);
  column->addWidget(buildInputBar());

  ChatController* controller = &*hold_;
  // Only this signal also scrolls to the newest message. The end of a turn, a settings change or a
  // job change redraws in place, so none of them moves the reader.
  connect(controller, &ChatController::changed, this, &ChatPanel::stateChanged);
  connect(controller, &ChatController::turnEnded, this, &ChatPanel::render);
  connect(services_.settings, &AiSettingsSource::changed, this, &ChatPanel::render);
  connect(services_.jobs, &AiJobRegistry::currentChanged, this, &ChatPanel::render);
  render();
}

// The input goes before the controller whose document it shows.
ChatPanel::~ChatPanel() { delete inputField_; }

// Empty for a map chat. The controller calls that delete, clear or restyle take this value to tell
// the two kinds of chat apart.
std::optional<QString> ChatPanel::nodeId() const {
  return subject_.node ? std::optional<QString>(subject_.node->id) : std::nullopt;
}

// Until the settings are read the input stays, and a question says that they are still loading.
bool ChatPanel::configured() const {
  // Unread settings count as configured, so the "No AI configured" texts and the configure button
  // appear only once the settings are loaded and found incomplete.
  const AiSettings& settings = services_.settings->value();
  return !settings.loaded || isConfigured(settings);
}

// Creates cloud_ and clear_, whose visibility renderHeader() decides later. The title is taken
// from the subject once, here; render() does not refresh it.
QWidget* ChatPanel::buildHeader() {
  auto* bar = new QWidget;
  bar->setObjectName(QStringLiteral("chat-header"));
  bar->setMinimumHeight(56);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(8, 4, 12, 4);
  row->setSpacing(4);
  auto* back = new QToolButton;
  back->setObjectName(QStringLiteral("chat-back"));
  back->setAutoRaise(true);
  back->setToolTip(QStringLiteral("Back"));
  back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
  connect(back, &QToolButton::clicked, this, &ChatPanel::goBack);
  row->addWidget(back);
  const QString title = subject_.node ? QStringLiteral("AI Chat: ") + subject_.node->text : QStringLiteral("Chat — ") + subject_.map.title;
  QLabel* heading = plainLabel(title);
  heading->setObjectName(QStringLiteral("chat-title"));
  setHeadingFont(heading, 1.3);
  row->addWidget(heading, 1);

  cloud_ = new QToolButton;
  cloud_->setObjectName(QStringLiteral("cloud-provider-chip"));
  cloud_->setText(QStringLiteral("Cloud"));
  cloud_->setIcon(chatIcon(ChatIcon::cloud, palette()));
  cloud_->setIconSize(QSize(14, 14));
  cloud_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  cloud_->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid palette(mid); border-radius: 10px; padding: 1px 8px; }"));
  row->addWidget(cloud_);
  clear_ = chatIconButton(ChatIcon::clear, QStringLiteral("Clear conversation"), "chat-clear-button", this, 20);
  // The coroutine gets its own shared pointer to the controller, because the confirmation can
  // still be open when the panel goes away.
  connect(clear_, &QToolButton::clicked, this,
          [this] { fireAndForget(confirmThenClear(QPointer<ChatPanel>(this), hold_.controller())); });
  row->addWidget(clear_);
  QToolButton* settings = chatIconButton(ChatIcon::settings, QStringLiteral("Settings"), "chat-settings-button", this, 20);
  connect(settings, &QToolButton::clicked, this, [this] {
    if (services_.openAiSettings) services_.openAiSettings(false);
  });
  row->addWidget(settings);
  return bar;
}

QWidget* ChatPanel::buildEmptyState() {
  auto* empty = new QWidget;
  empty->setObjectName(QStringLiteral("chat-empty-state"));
  auto* column = new QVBoxLayout(empty);
  column->addStretch(1);
  auto* icon = new QLabel;
  icon->setPixmap(chatIcon(ChatIcon::sparkle, palette(), palette().color(QPalette::Highlight)).pixmap(56, 56));
  icon->setAlignment(Qt::AlignCenter);
  column->addWidget(icon);
  emptyTitle_ = plainLabel();
  emptyTitle_->setObjectName(QStringLiteral("chat-empty-title"));
  emptyTitle_->setAlignment(Qt::AlignCenter);
  setHeadingFont(emptyTitle_, 1.2);
  column->addWidget(emptyTitle_);
  emptyText_ = plainLabel();
  emptyText_->setObjectName(QStringLiteral("chat-empty-text"));
  emptyText_->setAlignment(Qt::AlignCenter);
  emptyText_->setWordWrap(true);
  QPalette muted = emptyText_->palette();
  muted.setColor(QPalette::WindowText, muted.color(QPalette::PlaceholderText));
  emptyText_->setPalette(muted);
  column->addWidget(emptyText_);
  column->addStretch(1);
  return empty;
}

// Adds two pages whose order is a contract: renderInputBar() selects them by index, 0 for the
// configure button and 1 for the input row.
QWidget* ChatPanel::buildInputBar() {
  inputBar_ = new QStackedWidget;
  inputBar_->setObjectName(QStringLiteral("chat-input-bar"));
  auto* configureRow = new QWidget;
  auto* configureLayout = new QHBoxLayout(configureRow);
  configureLayout->setContentsMargins(16, 8, 16, 12);
  configure_ = new QPushButton(chatIcon(ChatIcon::settings, palette()), QStringLiteral("Configure AI settings to start chatting"));
  configure_->setObjectName(QStringLiteral("chat-configure-button"));
  connect(configure_, &QPushButton::clicked, this, [this] {
    if (services_.openAiSettings) services_.openAiSettings(false);
  });
  configureLayout->addWidget(configure_);
  inputBar_->addWidget(configureRow);

  inputRow_ = new QWidget;
  auto* row = new QHBoxLayout(inputRow_);
  row->setContentsMargins(16, 8, 16, 12);
  row->setSpacing(8);
  input_ = std::make_unique<RichTextController>();
  inputField_ = new RichTextField(input_.get(), {.showToolbar = false, .minimumHeight = kInputMinimum, .maximumHeight = kInputMaximum});
  inputField_->setObjectName(QStringLiteral("chat-input"));
  inputField_->editor()->setPlaceholderText(QStringLiteral("Ask about this map…"));
  // The filter sits on the inner editor, which receives the key presses, and not on the field
  // around it.
  inputField_->editor()->installEventFilter(this);
  connect(input_->document(), &QTextDocument::contentsChanged, this, &ChatPanel::fitInput);
  row->addWidget(inputField_, 1, Qt::AlignBottom);
  ring_ = new ProgressCircle(24);
  row->addWidget(ring_, 0, Qt::AlignBottom);
  send_ = filledButton(QStringLiteral("Send"), QStringLiteral("chat-send-button"));
  send_->setIcon(chatIcon(ChatIcon::send, palette(), palette().color(QPalette::HighlightedText)));
  connect(send_, &QPushButton::clicked, this, &ChatPanel::send);
  row->addWidget(send_, 0, Qt::AlignBottom);
  stop_ = new QPushButton(chatIcon(ChatIcon::stop, palette()), QStringLiteral("Stop generating"));
  stop_->setObjectName(QStringLiteral("chat-stop-button"));
  connect(stop_, &QPushButton::clicked, this, [this] { hold_->stop(); });
  row->addWidget(stop_, 0, Qt::AlignBottom);
  inputBar_->addWidget(inputRow_);
  // Sets the height for the empty document, as contentsChanged has not fired yet.
  fitInput();
  return inputBar_;
}

// Rounds the document height up, adds 18 pixels and clamps the result. A height of 20.4 gives 39
// and is raised to 44, 60 gives 78, and 200 gives 218 and is cut to 160. From a height of 142 on,
// the field stops growing.
void ChatPanel::fitInput() {
  const int wanted = int(std::ceil(input_->document()->size().height())) + 18;
  inputField_->setFixedHeight(std::clamp(wanted, kInputMinimum, kInputMaximum));
}

void ChatPanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A widget can be shown many times, for example after being hidden; the conversation is loaded
  // only on the first.
  if (shownOnce_) return;
  shownOnce_ = true;
  // After the first frame, and only while the panel is still there.
  QTimer::singleShot(0, this, [this] {
    fireAndForget(openConversation(QPointer<ChatPanel>(this), hold_.controller(), subject_, services_.pinArticleDataEarly));
  });
}

// Loads first and pins afterwards, one after the other. The load runs to its end even if the panel
// closes, but pinning is skipped then, as it is when no pin function was supplied.
QCoro::Task<> ChatPanel::openConversation(QPointer<ChatPanel> panel, std::shared_ptr<ChatController> controller, ChatSubject subject,
                                          std::function<QCoro::Task<>()> pin) {
  QCoro::Task<> loading =
      subject.node ? controller->loadNodeChat(subject.mapId, subject.node->id) : controller->loadMapChat(subject.mapId);
  co_await std::move(loading);
  if (!panel || !pin) co_return;
  QCoro::Task<> pinning = pin();
  co_await std::move(pinning);
}

bool ChatPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == inputField_->editor() && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Both the main and the keypad Enter send, and only Shift is tested, so Ctrl+Enter sends too.
    // Returning true keeps the key from the editor, so no line break is added even when send()
    // refuses the question.
    if (enter && !(key->modifiers() & Qt::ShiftModifier)) {
      send();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void ChatPanel::send() {
  // Enter reaches this method without passing through the Send button, so the button's disabled
  // state is not enough and the check is made again.
  if (chatBusyNotice(services_.jobs->current())) return;
  // Shift+Enter breaks the line within its paragraph: the model gets a plain line break.
  const QString text = input_->document()->toPlainText().replace(QChar::LineSeparator, u'\n').trimmed();
  if (text.isEmpty()) return;
  // The input is cleared only after the controller accepted the question; a refused one stays in
  // the field for another try.
  if (!hold_->send(text, subject_)) return;
  input_->document()->clear();
  scrollToNewest();
}

// Searches backwards for the newest user message and holds the scroll position unless that is the
// one being resent. With questions q1 and q2, resending q1 holds the list still, while resending
// q2 follows the new reply to the end.
void ChatPanel::resend(const QString& messageId) {
  const QList<ChatMessage>& messages = hold_->state().messages;
  QString latestQuestion;
  for (qsizetype i = messages.size() - 1; i >= 0 && latestQuestion.isEmpty(); --i)
    if (messages[i].role == MessageRole::user) latestQuestion = messages[i].id;
  fireAndForget(runResend(QPointer<ChatPanel>(this), hold_.controller(), messageId, subject_, messageId != latestQuestion));
}

QCoro::Task<> ChatPanel::runResend(QPointer<ChatPanel> panel, std::shared_ptr<ChatController> controller, QString messageId,
                                   ChatSubject subject, bool hold) {
  // An earlier reply regenerates in place: the list stays where the user is reading.
  if (hold) panel->holdScroll_ = true;
  QCoro::Task<std::optional<ReplacedChatPair>> resending = controller->resend(std::move(messageId), subject);
  const std::optional<ReplacedChatPair> replaced = co_await std::move(resending);
  if (!panel) co_return;
  // Released before the result is looked at, so a resend that replaced nothing does not leave
  // automatic scrolling switched off.
  panel->holdScroll_ = false;
  if (!replaced) co_return;
  QPointer<ChatPanel> shown = panel;
  const ReplacedChatPair pair = *replaced;
  // The undo action carries its own copy of the replaced pair and a shared pointer to the
  // controller, so it does not depend on panel state that may have changed by the time it is
  // pressed.
  showMessageBar(*panel->messages_, QStringLiteral("Reply replaced"), std::nullopt, QStringLiteral("Undo"), [shown, controller, pair, subject] {
    fireAndForget(runUndo(shown, controller, pair, subject.mapId, subject.node ? std::optional<QString>(subject.node->id) : std::nullopt));
  });
}

// The restore goes ahead without a panel; the pointer only serves to hold the scroll position
// while the old pair is put back.
QCoro::Task<> ChatPanel::runUndo(QPointer<ChatPanel> panel, std::shared_ptr<ChatController> controller, ReplacedChatPair pair,
                                 QString mapId, std::optional<QString> nodeId) {
  if (panel) panel->holdScroll_ = true;
  QCoro::Task<> restoring = controller->restoreReplacedPair(std::move(pair), std::move(mapId), std::move(nodeId));
  co_await std::move(restoring);
  if (panel) panel->holdScroll_ = false;
}

QCoro::Task<> ChatPanel::confirmThenClear(QPointer<ChatPanel> panel, std::shared_ptr<ChatController> controller) {
  QCoro::Task<bool> asking = confirmClearConversation(panel->window());
  const bool confirmed = co_await std::move(asking);
  if (!confirmed || !panel) co_return;
  // The ids are copied out while the panel is known to exist, and nothing after the next wait
  // reads it.
  const std::optional<QString> node = panel->nodeId();
  const QString mapId = panel->subject_.mapId;
  QCoro::Task<bool> clearing = controller->clearConversation(mapId, node);
  co_await std::move(clearing);
}

void ChatPanel::connectTile(ChatMessageTile* tile) {
  // A new tile starts with the cached label and state. This is what lets renderResend() return
  // early when neither has changed.
  tile->setResend(resendLabel_, resendEnabled_);
  connect(tile, &ChatMessageTile::resendAsked, this, &ChatPanel::resend);
  connect(tile, &ChatMessageTile::copyAsked, this, &ChatPanel::copyMessage);
  connect(tile, &ChatMessageTile::deleteConfirmed, this,
          [this](const QString& id) { fireAndForget(hold_->deleteMessage(id, nodeId())); });
  connect(tile, &ChatMessageTile::restyled, this, [this](const QString& id, const std::optional<QString>& html) {
    fireAndForget(hold_->setMessageHtml(id, html, nodeId()));
  });
}

void ChatPanel::copyMessage(const QString& id) {
  const ChatMessage* message = hold_->state().find(id);
  // The id comes from a tile, so the message is looked up again in the current state; if it is no
  // longer there, or no clipboard service was supplied, nothing is copied and no notice appears.
  if (!message || !services_.clipboard) return;
  // The text alone: the sources stand apart from it.
  services_.clipboard->copy(message->text);
  showMessageBar(*messages_, QStringLiteral("Copied"), kCopiedFor);
}

// Goes back one page when the panel sits in a stack with a page beneath it; otherwise the panel's
// window is closed.
void ChatPanel::goBack() {
  if (PageStack* stack = PageStack::of(this); stack && stack->depth() > 1) {
    stack->pop();
    return;
  }
  window()->close();
}

void ChatPanel::stateChanged() {
  render();
  scrollToNewest();
}

// Scrolling waits for the event loop, so that the changes just made can be laid out first. The
// pending flag merges a burst of changes, such as a streaming reply, into one scroll.
void ChatPanel::scrollToNewest() {
  if (holdScroll_ || scrollPending_) return;
  scrollPending_ = true;
  QTimer::singleShot(0, this, [this] {
    scrollPending_ = false;
    // Tested again because a resend may have begun holding the position, or the empty page may
    // have taken over, since the timer was set.
    if (holdScroll_ || body_->currentWidget() != list_) return;
    list_->scrollToEnd();
  });
}

// Works from the current state alone, so it may be called at any time and in any number once the
// constructor has built the widgets.
void ChatPanel::render() {
  const ChatState& state = hold_->state();
  const std::optional<AiJobBlocker> busy = chatBusyNotice(services_.jobs->current());
  renderHeader(state);
  if (state.messages.isEmpty()) {
    const bool ready = configured();
    emptyTitle_->setText(ready ? QStringLiteral("Ask anything about this map") : QStringLiteral("No AI configured"));
    emptyText_->setText(ready ? QStringLiteral("The map structure will be included in context.")
                              : QStringLiteral("Open Settings to enter your API key."));
    body_->setCurrentWidget(empty_);
  } else {
    body_->setCurrentWidget(list_);
  }
  // Runs for an empty conversation too, so the hidden list is told that its messages are gone
  // after a clear.
  list_->showMessages(state.messages);
  renderResend(state, busy.has_value());
  omitted_->setVisible(state.omittedCount > 0);
  if (state.omittedCount > 0) omitted_->setText(omittedText(state.omittedCount));
  renderBanners(state, busy);
  renderInputBar(state, busy.has_value());
}

void ChatPanel::renderHeader(const ChatState& state) {
  const AiSettings& settings = services_.settings->value();
  const bool hosted = isHostedProvider(settings.providerId);
  cloud_->setVisible(hosted);
  if (hosted)
    cloud_->setToolTip(QStringLiteral("Sent to ") + providerPresetById(settings.providerId).label + QStringLiteral(" over the internet"));
  // With no messages there is nothing to clear, so the button is hidden, not just disabled.
  clear_->setVisible(!state.messages.isEmpty());
  // A turn still running would write its rows back after the delete.
  clear_->setEnabled(!state.busy() && !hold_->turnRunning());
}

void ChatPanel::renderBanners(const ChatState& state, const std::optional<AiJobBlocker>& busy) {
  // A failure shows once the reply stopped, not while it is still generating.
  const QString error = state.error && !state.generating ? *state.error : QString();
  // The error text is the slot's key, and an empty key stands for no error.
  errorSlot_->show(error, [&] {
    AiFailureCard::Actions actions;
    // The card gets a copy of the callback, not a pointer to the panel. Diagnostics pass true,
    // where the plain settings buttons pass false.
    if (services_.openAiSettings) actions.runDiagnostics = [open = services_.openAiSettings] { open(true); };
    auto* card = new AiFailureCard(error, QString(), actions);
    card->setObjectName(QStringLiteral("chat-error-banner"));
    return card;
  });
  // The builder reads the blocker itself, so it relies on not being run for the empty key.
  busySlot_->show(busy ? busy->text : QString(), [&] { return new AiJobBlockerBanner(*busy); });
}

// Stop takes the place of Send while a reply is generated. During an article lookup without
// generation, the ring shows beside a disabled Send and there is no Stop.
void ChatPanel::renderInputBar(const ChatState& state, bool busy) {
  if (!configured()) {
    inputBar_->setCurrentIndex(0);
    return;
  }
  inputBar_->setCurrentIndex(1);
  ring_->setVisible(state.generating || state.lookingUpArticles);
  stop_->setVisible(state.generating);
  send_->setVisible(!state.generating);
  // While articles are looked up the question would be refused: Send waits beside the ring.
  send_->setEnabled(!busy && !state.lookingUpArticles);
}

void ChatPanel::renderResend(const ChatState& state, bool busy) {
  const QString model = services_.settings->value().model.trimmed();
  const QString label = model.isEmpty() ? QStringLiteral("Resend") : QStringLiteral("Resend to ") + model;
  // Two separate reasons disable resending: this chat's own state is busy, or the job registry's
  // current job blocks the chat.
  const bool enabled = !state.busy() && !busy;
  // Streaming calls this for each change, so the tiles are visited only when the label or the
  // state differs. A model name of " m1 " is trimmed and gives "Resend to m1"; a blank one gives
  // plain "Resend".
  if (label == resendLabel_ && enabled == resendEnabled_) return;
  resendLabel_ = label;
  resendEnabled_ = enabled;
  for (ChatMessageTile* tile : list_->tiles())
    if (tile->message().role == MessageRole::user) tile->setResend(label, enabled);
}

} // namespace corvane
