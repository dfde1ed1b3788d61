/*
 * Runs the chat panel inside the real editor: a typed question goes through a ChatController to a
 * scripted model, and the reply comes back as tiles and database rows. A typical test opens a
 * panel from a menu, scripts the next answer, types, presses Enter and waits until turnRunning()
 * is false before it looks. The fixture holds what panels and controllers share: the settings, the
 * registry of jobs that hold the model, the lookup gate and the registry of controllers. A
 * controller is found by its chat key, such as "map:m" or "node:a", and goes on working after its
 * panel is closed.
 */
#include "ai/map/chat/chat_controllers.h"
#include "ai/map/chat/chat_prompts.h"
#include "ai/map/chat/chat_store.h"
#include "ai/map/chat/chat_trimming.h"
#include "ai/map/extend/extend_replies.h"
#include "ai/map/extend/extend_session.h"
#include "ai/map/ui/chat_message_list.h"
#include "ai/map/ui/chat_message_tile.h"
#include "ai/map/ui/chat_panel.h"
#include "ai/providers/ai_client.h"
#include "ai/providers/jobs/ai_job_registry.h"
#include "ai/providers/ui/ai_failure_card.h"
#include "articles/grounding/grounding_service.h"
#include "articles/ui/sources_list.h"
#include "editor/screen/ui/entry_popup.h"
#include "editor/screen/ui/menu_entry.h"
#include "editor/screen/ui/node_action_bar.h"
#include "editor/screen/ui/node_context_menu.h"
#include "map_editor_screen_fixture.h"
#include "scripted_ai_services.h"
#include "settings/ai_settings_source.h"
#include "storage/store/coroutine_waiters.h"
#include "support/await_task.h"
#include "support/recording_clipboard.h"
#include "support/wait_until.h"
#include "view/ui/canvas/map_canvas.h"
#include "view/ui/markdown_math_view.h"
#include "view/ui/rich_note_view.h"
#include "view/ui/rich_text_controller.h"
#include "view/ui/rich_text_field.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

// Finishes at once with a null corpus: the tests count how often a corpus is asked for, not what
// is in it.
QCoro::Task<std::shared_ptr<ArticleCorpus>> noCorpus() { co_return std::shared_ptr<ArticleCorpus>(); }

// Holds a grounding lookup until the test opens the gate.
struct LookupGate {
  // Read once, when a lookup starts. Clearing it does not free a lookup that already waits; that
  // takes wakeAll() on `opened`. Clear the flag first, so that a lookup starting afterwards does
  // not wait again.
  bool closed = false;
  CoroutineWaiters opened;
};

// Takes the shared pointer by value, so the suspended coroutine keeps the gate alive by itself.
// The result is nullopt in either case: the gate decides when a lookup ends, not what it finds.
QCoro::Task<std::optional<GroundingResult>> lookUpBehind(std::shared_ptr<LookupGate> gate) {
  if (gate->closed) co_await gate->opened.wait();
  co_return std::nullopt;
}

// The real editor over the commands fixture's map "m" with its chats: a registry of real chat
// controllers over the encrypted database, talking to a scripted model on loopback.
class ChatFromEditorTest : public MapEditorScreenFixture {
 protected:
  // The early pin is routed to this fixture's own article service, where opening a corpus is
  // counted in `pins`.
  ChatFromEditorTest() {
    auto services = scriptedAiServices(model, settings, jobs);
    services->pinArticleDataEarly = [this] { return articles.pinArticleDataEarly(); };
    ai = services;
    chats = &registry;
    openAiSettings = [this](QWidget*, bool diagnose) -> QCoro::Task<> {
      settingsOpened << diagnose;
      co_return;
    };
  }
  // The order matters: the gate opens first, since a turn stuck in its lookup would never become
  // idle, then the chats are awaited, and the window closes last. Just these three keys are
  // awaited, so a test that uses the chat of another node has to wait for its turn itself.
  ~ChatFromEditorTest() override {
    gate->closed = false;
    gate->opened.wakeAll();
    for (const QString& key : {QStringLiteral("map:m"), QStringLiteral("node:a"), QStringLiteral("node:b")})
      if (std::shared_ptr<ChatController> chat = registry.find(key)) awaitTask(chat->whenIdle());
    closeWindow();
  }

  // Used to build `registry`, so it runs before the constructor's body. The lambdas that capture
  // `this` look up their members only when called, while the grounding one copies the gate pointer
  // right here.
  ChatServices chatServices() {
    ChatServices services;
    services.histories = &histories;
    services.settings = &settings;
    services.jobs = &jobs;
    services.client = [this] { return model.client(); };
    services.grounding = [gate = gate](QList<WeightedText>, GroundingFocus) { return lookUpBehind(gate); };
    // Reports no learned limit for any model, so the trimming test can rely on the limit it puts
    // in the settings.
    services.learnedContext = [](const QString&) { return std::optional<ContextLimit>(); };
    return services;
  }

  using Opener = MenuOpener;
  // The node menu names its entry "ai_chat", the other openers use "chat", so the key has to
  // follow the opener.
  void openFrom(Opener opener, const QString& nodeId = QStringLiteral("a")) {
    pickFrom(opener, nodeId, opener == Opener::nodeMenu ? "ai_chat" : "chat");
    settle();
  }
  // Opens the editor, then the chat; the conversation is read once the panel is shown.
  ChatPanel* openChat(Opener opener = Opener::mapMenu, const QString& nodeId = QStringLiteral("a")) {
    // Opens the editor only if the test has not done so, which allows a test to resize the window
    // first or to open several chats in one editor.
    if (!screen) open();
    openFrom(opener, nodeId);
    settle();
    return panel();
  }
  // Null while something other than a chat panel is on top of the stack, for instance after
  // "chat-back". inPanel, shown and labelText build on this and then give null, false and an empty
  // string.
  ChatPanel* panel() const {
    auto* shown = qobject_cast<ChatPanel*>(stack->currentWidget());
    return shown;
  }
  template <typename T = QWidget>
  T* inPanel(const QString& name) const {
    return panel() ? panel()->findChild<T*>(name) : nullptr;
  }
  bool shown(const QString& name) const {
    QWidget* widget = inPanel(name);
    // Asks whether the widget would show if the panel did, so the answer does not depend on the
    // window being on screen.
    return widget && widget->isVisibleTo(panel());
  }
  QString labelText(const QString& name) const {
    auto* label = inPanel<QLabel>(name);
    return label ? label->text() : QString();
  }
  QTextEdit* inputEditor() const { return inPanel<RichTextField>("chat-input")->editor(); }
  QString inputText() const { return panel()->input()->document()->toPlainText(); }
  // Replaces the whole text in one step, with no key events. A newline in the text is therefore
  // just text and cannot send the question.
  void type(const QString& text) {
    inputEditor()->setFocus();
    inputEditor()->setPlainText(text);
  }
  // Sends a real key event, because the key and its modifiers decide between sending and a line
  // break.
  void pressEnter(Qt::KeyboardModifiers modifiers = Qt::NoModifier, Qt::Key key = Qt::Key_Return) {
    QTest::keyClick(inputEditor(), key, modifiers);
    settle();
  }
  ChatController& chat() const { return panel()->controller(); }
  QStringList texts() const {
    QStringList shownTexts;
    for (const ChatMessage& message : chat().state().messages) shownTexts << message.text;
    return shownTexts;
  }
  // Tiles stand in the order of the messages. An index past the end gives null, so a test can
  // assert on the result before it uses the tile.
  ChatMessageTile* tile(int index) const {
    const auto& tiles = panel()->list()->tiles();
    return index < int(tiles.size()) ? tiles[std::size_t(index)] : nullptr;
  }
  // A failed ASSERT leaves only this helper: the failure is recorded, but the calling test goes
  // on.
  void clickIn(ChatMessageTile* on, const char* name) {
    auto* button = on->findChild<QAbstractButton*>(QLatin1String(name));
    ASSERT_TRUE(button) << name;
    ASSERT_TRUE(button->isEnabled()) << name;
    button->click();
    settle();
  }
  // A dialog is a window of its own, so the search goes through the top-level widgets, not the
  // panel. Hidden windows are passed over, which keeps a dialog that is already closed from being
  // found again.
  QPushButton* dialogButton(const QString& name) const {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* button = top->findChild<QPushButton*>(name); button && top->isVisible()) return button;
    return nullptr;
  }
  // Writes straight to the store, past any controller. Even positions become questions and odd
  // ones replies. Ids are predictable: "m0", "m1" and so on for the map chat, "a0", "a1" for the
  // chat of node "a"; tests use them to delete or read single rows. Each message is a second later
  // than the one before, so their order in time is certain.
  void storeConversation(const QStringList& messages, const QString& nodeId = {}) {
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    for (qsizetype i = 0; i < messages.size(); ++i) {
      ChatMessage message = i % 2 ? ChatMessage::assistant(messages[i], QStringLiteral("m")) : ChatMessage::user(messages[i]);
      message.id = (nodeId.isEmpty() ? QStringLiteral("m") : nodeId) + QString::number(i);
      message.createdAt = start.addSecs(i);
      if (nodeId.isEmpty())
        awaitTask(saveMapMessage(histories, "m", message));
      else
        awaitTask(saveNodeMessage(histories, "m", message, nodeId));
    }
  }
  // A stream that sends its first piece and then keeps the connection open.
  void holdAfter(const QString& first) {
    CannedResponse held{.contentType = "text/event-stream",
                        .body = "data: " + QByteArray::fromStdString(openAiTextFrame(first).dump()) + "\n\n"};
    held.chunked = true;
    held.ending = CannedResponse::Ending::hold;
    model.server.script(model.path(), {held});
  }
  bool modelFree() const { return jobs.current().kind == AiActivityKind::none; }
  // A stored map chat row's column; none for NULL.
  std::optional<QString> column(const QString& id, const QString& name) {
    // A column name cannot be bound as a parameter, so it is put into the statement's text, while
    // the id is bound. A missing row and a value that is not text give nullopt just as NULL does.
    const QList<sql::SqlRow> found = rows("SELECT " + name + " AS v FROM map_chat_messages WHERE id = ?", {id});
    if (found.isEmpty()) return std::nullopt;
    const sql::SqlValue value = found.first().value("v");
    if (const QString* text = std::get_if<QString>(&value)) return *text;
    return std::nullopt;
  }

  ScriptedModel model{QStringLiteral("openai")};
  AiSettingsSource settings;
  AiJobRegistry jobs;
  std::shared_ptr<LookupGate> gate = std::make_shared<LookupGate>();
  // Has to stay below `settings`, `jobs` and `gate`: members are built in the order of their
  // declaration, and chatServices() copies the gate pointer while this one is being built. Placed
  // above it, the lambda would copy a pointer that does not exist yet.
  ChatControllers registry{chatServices()};
  // Read each time the article service asks, so a test can switch it between two panels.
  bool toolsOn = false;
  int pins = 0;
  GroundingService articles{GroundingService::Parts{
      .enabled = [] { return true; },
      .toolsUsable = [this] { return toolsOn; },
      .openCorpus =
          [this] {
            ++pins;
            return noCorpus();
          },
      .recordTopicHits = [](QStringList, std::shared_ptr<ArticleCorpus>) {},
      .blockFormat = [] { return PaperBlockFormat::list; },
      .searchTerms = {}}};
  QList<bool> settingsOpened;
  RecordingClipboard copies;
};

// All cases run in one editor, so each has to go back and leave the stack at the depth it found.
// The node menu and the action bar lead to the same key and so to one chat, the map menu to the
// map's own.
TEST_F(ChatFromEditorTest, EachOpenerPushesThePanelOfItsChatKey) {
  open();
  struct Case {
    Opener opener;
    QString key;
    QString title;
  };
  const QString nodeText = stored("a").text;
  const Case cases[] = {{Opener::nodeMenu, "node:a", "AI Chat: " + nodeText},
                        {Opener::actionBar, "node:a", "AI Chat: " + nodeText},
                        {Opener::mapMenu, "map:m", "Chat — " + document().title}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key.toStdString() + " " + std::to_string(int(c.opener)));
    const int depth = stack->depth();
    openFrom(c.opener);
    ASSERT_TRUE(panel());
    EXPECT_EQ(stack->depth(), depth + 1);
    EXPECT_EQ(panel()->chatKey(), c.key);
    EXPECT_EQ(labelText("chat-title"), c.title);
    EXPECT_TRUE(shown("chat-input"));
    EXPECT_EQ(labelText("chat-empty-title"), "Ask anything about this map");
    EXPECT_EQ(labelText("chat-empty-text"), "The map structure will be included in context.");
    inPanel<QToolButton>("chat-back")->click();
    settle();
    EXPECT_EQ(stack->depth(), depth);
  }
  // A node chat asks with the shown sheet's nodes as its context.
  model.script({openAiText("Sure.")});
  openFrom(Opener::nodeMenu, "a1");
  type("What is a1?");
  pressEnter();
  ASSERT_TRUE(waitUntil([&] { return !chat().turnRunning(); }));
  // Reads the first message of the latest request, since the nodes have to arrive as context there
  // and not in the question.
  const QString sent = QString::fromStdString(model.messages(model.requestCount() - 1).at(0).at("content").get<std::string>());
  for (const MapNode& node : page().shownNodes()) EXPECT_TRUE(sent.contains(node.text)) << node.id.toStdString();
  // One row for the question and one for the reply, both under this node's id.
  EXPECT_EQ(count("node_chat_messages", "node_id = 'a1'"), 2);
}

// The server holds the connection after one piece, so what the tile shows cannot come from a
// finished reply.
TEST_F(ChatFromEditorTest, TheFirstDeltaShowsWhileTheServerHoldsTheRestAndStopStoresNothing) {
  ASSERT_TRUE(openChat());
  holdAfter("The first piece");
  // The blanks around the question are dropped before it becomes a message, as the check on the
  // first message below shows.
  type("  Why trees?  ");
  pressEnter();
  // Taken: the input is empty, and the reply's first piece shows while the rest is held back.
  EXPECT_EQ(inputText(), "");
  ASSERT_TRUE(waitUntil([&] { return chat().state().messages.size() == 2 && chat().state().messages[1].text == "The first piece"; }));
  settle();
  EXPECT_EQ(chat().state().messages[0].text, "Why trees?");
  ASSERT_TRUE(tile(1));
  auto* body = tile(1)->findChild<MarkdownMathView*>("chat-message-markdown");
  ASSERT_TRUE(body);
  EXPECT_EQ(body->toPlainText(), "The first piece");
  EXPECT_TRUE(shown("chat-stop-button"));
  EXPECT_FALSE(shown("chat-send-button"));
  EXPECT_FALSE(inPanel<QToolButton>("chat-clear-button")->isEnabled());

  // A question asked while the reply generates is refused and stays in the input.
  type("And flowers?");
  pressEnter();
  EXPECT_EQ(inputText(), "And flowers?");
  EXPECT_EQ(chat().state().messages.size(), 2);

  // Fetched before the click, while the turn still runs; the shared pointer keeps the token's
  // reason readable after the turn has ended.
  const std::shared_ptr<CancelToken> token = chat().cancelToken();
  ASSERT_TRUE(token);
  inPanel<QPushButton>("chat-stop-button")->click();
  ASSERT_TRUE(waitUntil([&] { return !chat().turnRunning(); }));
  settle();
  EXPECT_EQ(token->reason(), "user_cancelled");
  // The partial reply goes; the question stays shown, and nothing is stored.
  EXPECT_EQ(texts(), (QStringList{"Why trees?"}));
  EXPECT_EQ(panel()->list()->tiles().size(), 1u);
  EXPECT_EQ(count("map_chat_messages"), 0);
  EXPECT_EQ(inputText(), "And flowers?");
  EXPECT_TRUE(modelFree());
  EXPECT_TRUE(shown("chat-send-button"));
}

// A lookup comes before generation and looks different: the send button stays visible but
// disabled, whereas generation swaps it for the stop button. Clear is disabled in both.
TEST_F(ChatFromEditorTest, WhileArticlesAreLookedUpSendWaitsAndClearCannotRun) {
  storeConversation({"Old question", "Old answer"});
  ASSERT_TRUE(openChat());
  ASSERT_TRUE(waitUntil([&] { return chat().state().messages.size() == 2; }));
  settle();
  EXPECT_TRUE(inPanel<QToolButton>("chat-clear-button")->isEnabled());
  // Closed only now, after the stored chat has loaded and before the question goes out, because a
  // lookup reads the flag when it starts.
  gate->closed = true;
  model.script({openAiText("New answer.")});
  type("New question");
  pressEnter();
  ASSERT_TRUE(waitUntil([&] { return chat().state().lookingUpArticles; }));
  settle();
  EXPECT_EQ(inputText(), "");
  EXPECT_FALSE(inPanel<QPushButton>("chat-send-button")->isEnabled());
  EXPECT_TRUE(shown("chat-send-button"));
  EXPECT_FALSE(inPanel<QToolButton>("chat-clear-button")->isEnabled());
  // Enter during the lookup leaves the question where it is.
  type("Second question");
  pressEnter();
  EXPECT_EQ(inputText(), "Second question");

  gate->closed = false;
  gate->opened.wakeAll();
  ASSERT_TRUE(waitUntil([&] { return !chat().turnRunning(); }));
  settle();
  // Two stored messages and the two of this turn make four; "Second question" was refused during
  // the lookup and is not sent later by itself.
  EXPECT_EQ(texts(), (QStringList{"Old question", "Old answer", "New question", "New answer."}));
  EXPECT_EQ(count("map_chat_messages"), 4);
  EXPECT_TRUE(inPanel<QPushButton>("chat-send-button")->isEnabled());
  EXPECT_TRUE(inPanel<QToolButton>("chat-clear-button")->isEnabled());
}

TEST_F(ChatFromEditorTest, OnlyEnterInTheInputSendsAndBlankTextStays) {
  ASSERT_TRUE(openChat());
  type(" \n  \n ");
  pressEnter();
  EXPECT_EQ(inputText(), " \n  \n ");
  // The request count shows that the blank text did not reach the model, not merely that it stayed
  // in the input.
  EXPECT_EQ(model.requestCount(), 0);

  type("Line one");
  inputEditor()->moveCursor(QTextCursor::End);
  pressEnter(Qt::ShiftModifier);
  // "Line one" has 8 characters, so exactly one more, the line break, must be there.
  EXPECT_EQ(inputText().size(), QString("Line one").size() + 1);
  // A break made with Shift may be kept as a line separator instead of a newline, so either is
  // accepted.
  EXPECT_TRUE(inputText().contains(QChar::LineSeparator) || inputText().contains(u'\n'));
  EXPECT_TRUE(chat().state().messages.isEmpty());

  // Enter elsewhere in the panel does nothing.
  QTest::keyClick(inPanel<QToolButton>("chat-settings-button"), Qt::Key_Return);
  settle();
  EXPECT_TRUE(chat().state().messages.isEmpty());

  // The keypad's Enter sends.
  model.script({openAiText("Two lines.")});
  pressEnter(Qt::KeypadModifier, Qt::Key_Enter);
  EXPECT_EQ(inputText(), "");
  ASSERT_TRUE(waitUntil([&] { return !chat().turnRunning(); }));
  // The input held "Line one" and the line break after it; the message has lost the break, as its
  // ends are trimmed on sending.
  EXPECT_EQ(chat().state().messages.first().text, "Line one");
}

// Goes through two states of the settings. Before they load, the input stays usable but a question
// is refused with an error card; once they are loaded without a key, the input is replaced by a
// button that leads to the settings.
TEST_F(ChatFromEditorTest, UntilTheSettingsLoadAQuestionSaysSoAndUnconfiguredAiLeadsToItsTab) {
  settings.set(model.settings());  // not loaded yet
  ASSERT_TRUE(openChat());
  type("Hello?");
  pressEnter();
  EXPECT_EQ(inputText(), "Hello?");
  auto* card = inPanel<AiFailureCard>("chat-error-banner");
  ASSERT_TRUE(card);
  EXPECT_TRUE(card->findChildren<QLabel*>().size() > 0);
  EXPECT_EQ(chat().state().error, "Loading settings, please wait...");
  // The card is made of several labels, so the message is looked for in each of them.
  bool saysIt = false;
  for (QLabel* label : card->findChildren<QLabel*>()) saysIt |= label->text().contains("Loading settings, please wait...");
  EXPECT_TRUE(saysIt);
  // Its "Run diagnostics" opens the AI tab with the connection test.
  for (QPushButton* button : card->findChildren<QPushButton*>())
    if (button->text() == "Run diagnostics") button->click();
  settle();
  // The recorded value is the `diagnose` argument. The card's button passes true; the two buttons
  // pressed below open the settings without the test and add two times false.
  EXPECT_EQ(settingsOpened, (QList<bool>{true}));

  // Loaded without a key: the input gives way to the button that leads to the settings.
  AiSettings unconfigured = model.settings().copyWith({.loaded = true});
  unconfigured.apiKey.clear();
  settings.set(unconfigured);
  settle();
  EXPECT_FALSE(shown("chat-input"));
  EXPECT_TRUE(shown("chat-configure-button"));
  EXPECT_EQ(inPanel<QPushButton>("chat-configure-button")->text(), "Configure AI settings to start chatting");
  EXPECT_EQ(labelText("chat-empty-title"), "No AI configured");
  EXPECT_EQ(labelText("chat-empty-text"), "Open Settings to enter your API key.");
  inPanel<QPushButton>("chat-configure-button")->click();
  inPanel<QToolButton>("chat-settings-button")->click();
  settle();
  EXPECT_EQ(settingsOpened, (QList<bool>{true, false, false}));
}

TEST_F(ChatFromEditorTest, TheTrimNoticeCountsWhatWasLeftOutAndTheCloudChipOnlyHostedProviders) {
  struct Trim {
    QStringList history;
    int omitted;
    QString notice;
  };
  // The messages are 299 or 300 characters long, so each costs about the same number of tokens and
  // a limit can admit a known number of them. The added letter keeps their texts apart.
  const QString long1(299, u'a');
  // Three messages with one left out, and four with two left out: in both rounds the last two fit.
  // The two counts also cover the singular and the plural wording of the notice.
  const Trim trims[] = {
      {{long1, long1 + "b", long1 + "c"}, 1, "The earliest message was not sent to the model: the chat is too long for it."},
      {{long1, long1 + "b", long1 + "c", long1 + "d"}, 2, "2 earlier messages were not sent to the model: the chat is too long for it."},
  };
  int round = 0;
  for (const Trim& t : trims) {
    SCOPED_TRACE(t.omitted);
    db().execute("DELETE FROM map_chat_messages");
    // Starting with a reply when the count is odd, so exactly that many fall away.
    QStringList history = t.history;
    // The empty message takes position 0, which shifts the others by one: "m1" is a reply, "m2" a
    // question, "m3" a reply. It is deleted below by its id "m0", and the stored chat then begins
    // with a reply.
    if (t.omitted == 1) history.prepend(QString());
    storeConversation(history);
    if (t.omitted == 1) awaitTask(deleteStoredMessage(histories, ChatScope{"m", std::nullopt}, "m0"));
    AiSettings chosen = model.settings().copyWith({.loaded = true});
    chosen.useMapContext = false;
    // Worked out from the real prompt and question, so new wording in the prompt does not change
    // how many old messages fit. The map context has to be switched off before this, since the
    // prompt is built from `chosen`.
    chosen.cloudPromptLimit =
        int(estimateTokens(buildChatSystemPrompt(chosen, document(), std::nullopt, {}, std::nullopt)) + estimateTokens("Q?") + 2048 + 250);
    settings.set(chosen);
    model.script({openAiText("A.")});
    // From the second round on a panel is already open. It is left here, so that openChat() puts
    // up a new one for the rows stored above.
    if (round++ > 0) {
      inPanel<QToolButton>("chat-back")->click();
      settle();
    }
    ASSERT_TRUE(openChat());
    ASSERT_TRUE(waitUntil([&] { return !chat().state().messages.isEmpty(); }));
    // Loading a long chat does not bring up the hint; only a turn that leaves messages out does.
    EXPECT_FALSE(shown("omitted-earlier-hint"));
    type("Q?");
    pressEnter();
    ASSERT_TRUE(waitUntil([&] { return !chat().turnRunning(); }));
    settle();
    EXPECT_EQ(chat().state().omittedCount, t.omitted);
    EXPECT_TRUE(shown("omitted-earlier-hint"));
    EXPECT_EQ(labelText("omitted-earlier-hint"), t.notice);
  }

  struct Chip {
    QString provider;
    QString baseUrl;
    bool shown;
    QString tooltip;
  };
  // The provider decides, not the address: "custom" and "lmstudio" show no chip even with an
  // address on the internet.
  const Chip chips[] = {{"openai", "", true, "Sent to OpenAI over the internet"},
                        {"anthropic", "", true, "Sent to Claude (Anthropic) over the internet"},
                        {"custom", "https://api.openai.com/v1", false, ""},
                        {"ollama", "", false, ""},
                        {"lmstudio", "https://example.com/v1", false, ""}};
  for (const Chip& c : chips) {
    SCOPED_TRACE(c.provider.toStdString());
    AiSettings chosen = settings.value().copyWith({.providerId = c.provider});
    // An empty address in the table means that the one in the settings is left alone, not that it
    // is cleared.
    if (!c.baseUrl.isEmpty()) chosen = chosen.copyWith({.baseUrl = c.baseUrl});
    settings.set(chosen);
    settle();
    EXPECT_EQ(shown("cloud-provider-chip"), c.shown);
    if (c.shown) {
      EXPECT_EQ(inPanel<QToolButton>("cloud-provider-chip")->text(), "Cloud");
      EXPECT_EQ(inPanel<QToolButton>("cloud-provider-chip")->toolTip(), c.tooltip);
    }
  }
}

TEST_F(ChatFromEditorTest, AFailedTurnShowsItsErrorOnceGenerationStops) {
  ASSERT_TRUE(openChat());
  CannedResponse dropped{.contentType = "text/event-stream",
                         .body = "data: " + QByteArray::fromStdString(openAiTextFrame("Partial").dump()) + "\n\n"};
  dropped.chunked = true;
  // Cuts the only frame in half, so it arrives in two pieces that have to be joined before
  // "Partial" can be read. After that the connection drops without an end of the stream.
  dropped.cuts = {dropped.body.size() / 2};
  dropped.pause = std::chrono::milliseconds(30);
  dropped.ending = CannedResponse::Ending::drop;
  model.server.script(model.path(), {dropped});
  int cardsWhileGenerating = 0;
  // Looks for the card at every change of the controller, because a check after the turn would
  // miss one that came up too early. With the panel as context object the connection ends when the
  // panel is deleted.
  QObject::connect(&chat(), &ChatController::changed, panel(), [&] {
    if (chat().state().generating && panel()->findChild<AiFailureCard*>()) ++cardsWhileGenerating;
  });
  type("Go");
  pressEnter();
  ASSERT_TRUE(waitUntil([&] { return !chat().turnRunning(); }));
  settle();
  EXPECT_EQ(cardsWhileGenerating, 0);
  ASSERT_TRUE(chat().state().error.has_value());
  EXPECT_EQ(panel()->findChildren<AiFailureCard*>().size(), 1);
  EXPECT_TRUE(shown("chat-error-banner"));
  // What arrived is kept with its question.
  EXPECT_EQ(texts(), (QStringList{"Go", "Partial"}));
  // A dropped connection differs from a stop by the user: the partial reply and its question are
  // both stored, where a stop stores neither.
  EXPECT_EQ(count("map_chat_messages"), 2);
}

// Three conversations live in one map, two of them in the same table, so clearing has to pick its
// rows by node.
TEST_F(ChatFromEditorTest, ClearingANodeChatLeavesTheMapChatAndOtherNodes) {
  storeConversation({"Map q", "Map a"});
  storeConversation({"A q", "A a"}, "a");
  storeConversation({"B q", "B a"}, "b");
  // Opening the chat of "b" first means that it has been in use as well when "a" is cleared, and
  // is not merely a set of stored rows.
  ASSERT_TRUE(openChat(Opener::nodeMenu, "b"));
  inPanel<QToolButton>("chat-back")->click();
  settle();
  ASSERT_TRUE(openChat(Opener::nodeMenu, "a"));
  ASSERT_TRUE(waitUntil([&] { return chat().state().messages.size() == 2; }));
  settle();
  ASSERT_TRUE(shown("chat-clear-button"));
  // Cancel keeps everything.
  inPanel<QToolButton>("chat-clear-button")->click();
  settle();
  ASSERT_TRUE(dialogButton("chat-clear-cancel"));
  dialogButton("chat-clear-cancel")->click();
  settle();
  EXPECT_EQ(count("node_chat_messages", "node_id = 'a'"), 2);
  inPanel<QToolButton>("chat-clear-button")->click();
  settle();
  ASSERT_TRUE(dialogButton("chat-clear-confirm"));
  dialogButton("chat-clear-confirm")->click();
  ASSERT_TRUE(waitUntil([&] { return chat().state().messages.isEmpty(); }));
  settle();
  EXPECT_EQ(count("node_chat_messages", "node_id = 'a'"), 0);
  EXPECT_EQ(count("node_chat_messages", "node_id = 'b'"), 2);
  EXPECT_EQ(count("map_chat_messages"), 2);
  // An empty conversation has nothing to clear.
  EXPECT_FALSE(shown("chat-clear-button"));
  EXPECT_TRUE(shown("chat-empty-state"));
}

// `pins` rises each time the article service opens a corpus. The first panel does that once,
// hiding and showing it again adds nothing, and a panel opened while tools are usable adds nothing
// either.
TEST_F(ChatFromEditorTest, TheEarlyPinStartsOnceAndOnlyForAModelWithoutTools) {
  ASSERT_TRUE(openChat());
  ASSERT_TRUE(waitUntil([&] { return pins == 1; }));
  panel()->hide();
  panel()->show();
  settle();
  EXPECT_EQ(pins, 1);
  inPanel<QToolButton>("chat-back")->click();
  settle();
  toolsOn = true;
  ASSERT_TRUE(openChat(Opener::nodeMenu));
  settle();
  EXPECT_EQ(pins, 1);
}

// The turn belongs to the controller and not to the panel, so closing the panel must neither
// cancel the reply nor lose it.
TEST_F(ChatFromEditorTest, AReplyStreamingWhenThePanelClosesIsStoredAndShownOnReopening) {
  ASSERT_TRUE(openChat());
  // Has to be slow enough for the reply to be still under way when the panel is closed below.
  model.server.script(model.path(), slowReply(model, "A reply that takes its time.", 12, std::chrono::milliseconds(20)));
  type("Slowly?");
  pressEnter();
  ASSERT_TRUE(waitUntil([&] { return chat().state().generating && chat().state().messages.size() == 2; }));
  // Taken while the panel is open: chat() goes through the panel, so after "chat-back" this
  // pointer is the way to wait for the turn.
  const std::shared_ptr<ChatController> running = registry.find("map:m");
  inPanel<QToolButton>("chat-back")->click();
  settle();
  EXPECT_FALSE(panel());
  awaitTask(running->whenIdle());
  EXPECT_EQ(count("map_chat_messages"), 2);
  ASSERT_TRUE(openChat());
  ASSERT_TRUE(waitUntil([&] { return texts().size() == 2; }));
  settle();
  EXPECT_EQ(texts(), (QStringList{"Slowly?", "A reply that takes its time."}));
  ASSERT_TRUE(tile(1));
  EXPECT_EQ(tile(1)->findChild<MarkdownMathView*>("chat-message-markdown")->toPlainText(), "A reply that takes its time.");
}

TEST_F(ChatFromEditorTest, ResendingAnEarlierQuestionKeepsTheScrollAndUndoBringsTheOldReplyBack) {
  QStringList conversation;
  // Makes twelve messages. Each reply is 400 times one letter, "a" for the first up to "f" for the
  // sixth, which is long enough to need scrolling and shows at once which reply was replaced.
  for (int i = 0; i < 6; ++i) conversation << QStringLiteral("Question %1").arg(i) << QString(400, QChar(u'a' + i));
  storeConversation(conversation);
  open();
  // A fixed, small size gives the list the scroll range that the test needs; it is asserted below.
  window->resize(700, 500);
  ASSERT_TRUE(openChat());
  ASSERT_TRUE(waitUntil([&] { return texts().size() == 12; }));
  settle();
  QScrollBar* bar = panel()->list()->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 100);
  QTest::qWait(350);  // the scroll to the end after loading is over
  // Away from both ends, so any scrolling caused by the new reply would change the value.
  bar->setValue(40);
  ChatMessageTile* lastTile = tile(11);

  model.script({openAiText("A regenerated answer.")});
  // Position 2 is "Question 1"; its reply stands at position 3 and is stored as "m3".
  clickIn(tile(2), "chat-resend-button");
  ASSERT_TRUE(waitUntil([&] { return !chat().turnRunning(); }));
  ASSERT_TRUE(waitUntil([&] { return panel()->messages().currentMessage() == "Reply replaced"; }));
  settle();
  QTest::qWait(350);  // longer than the scroll animation
  EXPECT_EQ(bar->value(), 40);
  QStringList expected = conversation;
  expected[3] = "A regenerated answer.";
  EXPECT_EQ(texts(), expected);
  EXPECT_EQ(tile(11), lastTile);  // the other tiles stay as they were
  // Everything after the question stays out of the request.
  const Json sent = model.messages(model.requestCount() - 1);
  EXPECT_EQ(QString::fromStdString(sent.back().at("content").get<std::string>()), "Question 1");

  // Undo is offered in the message bar and not on the tile, so the button has to be taken while
  // "Reply replaced" is still the current message.
  QPushButton* undo = nullptr;
  for (QPushButton* button : panel()->messages().currentBar()->findChildren<QPushButton*>())
    if (button->text() == "Undo") undo = button;
  ASSERT_TRUE(undo);
  undo->click();
  ASSERT_TRUE(waitUntil([&] { return texts() == conversation; }));
  settle();
  EXPECT_FALSE(panel()->holdsScroll());
  // texts() reads only the controller's state, so the stored row is checked as well.
  EXPECT_EQ(column("m3", "content").value_or(QString()), conversation[3]);
}

// Takes one reply through four rounds of restyling: no edit, a real edit, an emptied document and
// a cancel. Each round starts from what the one before left in the row and the tile.
TEST_F(ChatFromEditorTest, RestyleWritesOnlyWhenChangedAndAnEmptiedDocumentShowsTheMarkdown) {
  storeConversation({"Question", "**Bold** reply"});
  ASSERT_TRUE(openChat());
  ASSERT_TRUE(waitUntil([&] { return texts().size() == 2; }));
  settle();
  // Counts change notices of the table instead of comparing rows, which also catches a write that
  // leaves the same text behind.
  int changes = 0;
  sql::TableChangeNotifier::Subscription watching =
      db().notifier().subscribe({QStringLiteral("map_chat_messages")}, [&] { ++changes; });
  ChatMessageTile* reply = tile(1);
  clickIn(reply, "chat-style-button");
  ASSERT_TRUE(reply->isEditing());
  auto* editor = reply->findChild<RichTextField*>();
  ASSERT_TRUE(editor);
  EXPECT_GE(editor->height(), 60);
  clickIn(reply, "chat-restyle-done");
  settle();
  EXPECT_FALSE(reply->isEditing());
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(!column("m1", "content_html"));

  // Styled: the HTML is written and shown.
  clickIn(reply, "chat-style-button");
  reply->findChild<RichTextField*>()->editor()->selectAll();
  reply->findChild<RichTextField*>()->editor()->insertPlainText("Plain now");
  clickIn(reply, "chat-restyle-done");
  ASSERT_TRUE(waitUntil([&] { return changes > 0; }));
  settle();
  EXPECT_TRUE(reply->findChild<RichNoteView*>("chat-message-html"));
  EXPECT_TRUE(column("m1", "content_html").value_or(QString()).contains("Plain now"));
  // The markdown is kept beside the HTML and is not overwritten; it is what the tile falls back to
  // in the next step.
  EXPECT_EQ(column("m1", "content").value_or(QString()), "**Bold** reply");

  // Emptied: the HTML goes and the markdown shows again.
  clickIn(reply, "chat-style-button");
  reply->findChild<RichTextField*>()->editor()->clear();
  // An earlier step may have raised the count by more than one, so the later steps compare with a
  // value taken just before the click.
  const int before = changes;
  clickIn(reply, "chat-restyle-done");
  ASSERT_TRUE(waitUntil([&] { return changes > before; }));
  settle();
  EXPECT_TRUE(!column("m1", "content_html"));
  ASSERT_TRUE(reply->findChild<MarkdownMathView*>("chat-message-markdown"));
  EXPECT_EQ(reply->findChild<MarkdownMathView*>("chat-message-markdown")->toPlainText(), "Bold reply");

  // Cancel leaves the message as it was.
  clickIn(reply, "chat-style-button");
  reply->findChild<RichTextField*>()->editor()->clear();
  const int cancelled = changes;
  clickIn(reply, "chat-restyle-cancel");
  settle();
  EXPECT_EQ(changes, cancelled);
  EXPECT_EQ(reply->findChild<MarkdownMathView*>("chat-message-markdown")->toPlainText(), "Bold reply");
}

// The dialog is opened for "Second" at position 2. When "m0" goes, "Second" moves to position 1
// and "Second reply" takes position 2, so a delete that remembered the position would remove the
// wrong message. That "m1" and "m3" are left proves that it goes by id.
TEST_F(ChatFromEditorTest, ADeleteConfirmedWhileOtherMessagesChangedStillDeletesItsOwn) {
  storeConversation({"First", "First reply", "Second", "Second reply"});
  ASSERT_TRUE(openChat());
  ASSERT_TRUE(waitUntil([&] { return texts().size() == 4; }));
  settle();
  clickIn(tile(2), "chat-delete-button");
  ASSERT_TRUE(dialogButton("chat-delete-message-confirm"));
  // While the dialog stands, an earlier message goes.
  awaitTask(chat().deleteMessage("m0", std::nullopt));
  settle();
  dialogButton("chat-delete-message-confirm")->click();
  ASSERT_TRUE(waitUntil([&] { return texts().size() == 2; }));
  settle();
  EXPECT_EQ(texts(), (QStringList{"First reply", "Second reply"}));
  EXPECT_EQ(count("map_chat_messages"), 2);
  EXPECT_EQ(count("map_chat_messages", "id IN ('m1', 'm3')"), 2);

  // Cancel deletes nothing.
  clickIn(tile(0), "chat-delete-button");
  dialogButton("chat-delete-message-cancel")->click();
  settle();
  EXPECT_EQ(texts().size(), 2);
}

TEST_F(ChatFromEditorTest, CopyPutsOnlyTheReplysTextOnTheClipboard) {
  // Has to be set before the click, so that the copy goes to the recorder and not to the clipboard
  // of the machine that runs the test.
  systemClipboard = &copies;
  ChatMessage reply = ChatMessage::assistant("The reply (arXiv:2401.00001).", "m");
  reply.id = "r1";
  reply.sources = {{"2401.00001", "A paper", "https://arxiv.org/abs/2401.00001"}};
  awaitTask(saveMapMessage(histories, "m", reply));
  ASSERT_TRUE(openChat());
  ASSERT_TRUE(waitUntil([&] { return texts().size() == 1; }));
  settle();
  // Makes sure that the sources are drawn at all; without them the check that only the reply's
  // text is copied would prove nothing.
  ASSERT_TRUE(tile(0)->findChild<SourcesList*>());
  clickIn(tile(0), "chat-copy-button");
  EXPECT_EQ(copies.copies, (QStringList{"The reply (arXiv:2401.00001)."}));
  EXPECT_TRUE(copies.secrets.isEmpty());
  EXPECT_EQ(panel()->messages().currentMessage(), "Copied");
}

TEST_F(ChatFromEditorTest, TheResendLabelNamesTheModelAndResendWaitsWhileAnotherJobHoldsIt) {
  storeConversation({"Question", "Answer"});
  ASSERT_TRUE(openChat());
  ASSERT_TRUE(waitUntil([&] { return texts().size() == 2; }));
  settle();
  auto* resend = tile(0)->findChild<QToolButton*>("chat-resend-button");
  ASSERT_TRUE(resend);
  // Only a question can be sent again, so the reply's tile has no such button.
  EXPECT_FALSE(tile(1)->findChild<QToolButton*>("chat-resend-button"));
  EXPECT_EQ(resend->toolTip(), "Resend to m");
  EXPECT_TRUE(resend->isEnabled());
  // A model name made of blanks counts as no name, and the label then leaves it out instead of
  // ending in "to".
  settings.set(settings.value().copyWith({.model = QStringLiteral("  ")}));
  settle();
  EXPECT_EQ(resend->toolTip(), "Resend");
  settings.set(model.settings().copyWith({.loaded = true}));
  settle();

  // An analysis holds the model: resend and send wait, and the banner says who holds it.
  AiJobAcquireResult analysis = jobs.acquire(AiActivityKind::analysis, "m", "the project");
  // The granted result holds a lease, and the model stays taken until release() is called on it
  // below.
  ASSERT_TRUE(std::holds_alternative<AiJobGranted>(analysis));
  settle();
  EXPECT_FALSE(resend->isEnabled());
  EXPECT_FALSE(inPanel<QPushButton>("chat-send-button")->isEnabled());
  EXPECT_TRUE(panel()->findChild<QWidget*>("ai-busy-notice"));
  type("Now?");
  pressEnter();
  EXPECT_EQ(inputText(), "Now?");
  std::get<AiJobGranted>(analysis).lease.release();
  settle();
  EXPECT_TRUE(resend->isEnabled());
  EXPECT_TRUE(inPanel<QPushButton>("chat-send-button")->isEnabled());

  // Resending the last question whose reply was deleted adds a reply and says nothing of a replacement.
  awaitTask(chat().deleteMessage("m1", std::nullopt));
  settle();
  model.script({openAiText("Fresh.")});
  clickIn(tile(0), "chat-resend-button");
  ASSERT_TRUE(waitUntil([&] { return !chat().turnRunning(); }));
  settle();
  EXPECT_EQ(texts(), (QStringList{"Question", "Fresh."}));
  // With its reply deleted there was nothing to replace, so the notice, and with it the offer to
  // undo, must not come up.
  EXPECT_NE(panel()->messages().currentMessage(), "Reply replaced");
}

TEST_F(ChatFromEditorTest, ADeltaRedrawsOnlyItsOwnTile) {
  storeConversation({"Earlier", "Earlier reply with $x^2$ math"});
  ASSERT_TRUE(openChat());
  ASSERT_TRUE(waitUntil([&] { return texts().size() == 2; }));
  settle();
  ChatMessageTile* earlier = tile(1);
  QTextDocument* earlierText = earlier->findChild<MarkdownMathView*>("chat-message-markdown")->document();
  // Any rewrite of the earlier reply's document raises this count, even one that puts the same
  // text back, which a comparison of texts would miss.
  int earlierChanges = 0;
  QObject::connect(earlierText, &QTextDocument::contentsChange, panel(), [&] { ++earlierChanges; });
  model.server.script(model.path(), slowReply(model, "First paragraph.\n\nSecond paragraph with $y$.", 6, std::chrono::milliseconds(5)));
  type("More");
  pressEnter();
  ASSERT_TRUE(waitUntil([&] { return !chat().turnRunning(); }));
  settle();
  // The same pointer means that the tile was kept and not built again while the new reply streamed
  // in.
  EXPECT_EQ(tile(1), earlier);
  EXPECT_EQ(earlierChanges, 0);
  // Two stored messages plus the new question and its reply. tileFor goes by message id, so it has
  // to lead to the same tile as position 1.
  ASSERT_EQ(panel()->list()->tiles().size(), 4u);
  EXPECT_EQ(panel()->list()->tileFor("m1"), earlier);
  // "First paragraph." is 16 characters long; stopping there keeps the check independent of how
  // the math in the second paragraph turns into plain text.
  EXPECT_EQ(tile(3)->findChild<MarkdownMathView*>("chat-message-markdown")->toPlainText().left(16), "First paragraph.");
  // The tiles stand one under the other.
  for (int i = 1; i < 4; ++i) EXPECT_EQ(tile(i)->geometry().top(), tile(i - 1)->geometry().bottom() + 1);
}

} // namespace
} // namespace corvane::test
