// Writes screenshots of the chat screen into the folder given as the first argument, light and
// dark: empty (configured and not), a conversation with math, sources, reasoning and a reply
// streaming, a failure, the model held by an analysis, the trim notice, restyling, both
// confirmations and "Reply replaced". For looking at by eye, under a real X server (xvfb-run -a);
// not a test. The chats run against a scripted model on loopback over a temporary encrypted
// database.
#include "ai/map/chat/chat_controllers.h"
#include "ai/map/chat/chat_store.h"
#include "ai/map/ui/chat_message_list.h"
#include "ai/map/ui/chat_message_tile.h"
#include "ai/map/ui/chat_panel.h"
#include "ai/providers/agent/agent_test_support.h"
#include "ai/providers/ai_client.h"
#include "ai/providers/jobs/ai_job_registry.h"
#include "app/frame/message_bar.h"
#include "app/ui/theme.h"
#include "platform/color_scheme.h"
#include "platform/url_launcher.h"
#include "settings/ai_settings_source.h"
#include "support/await_task.h"
#include "support/gallery_database.h"
#include "support/wait_until.h"
#include "view/ui/rich_text_controller.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

using namespace corvane;
using test::CannedResponse;

namespace {

// Drives a real chat panel through a fixed list of states and saves each as a PNG, once per theme.
// For each picture, main builds a fresh Scene, which holds the temporary database, scripted model,
// settings and job registry, and puts a ChatPanel over it. The state comes partly from what Scene
// prepares before the panel exists and partly from what main then does to the panel, such as
// sending a question or clicking a button. Waits sit between the steps because loading and replies
// run through the event loop. At the end of each round the turn is stopped and the panel deleted
// while the Scene it points into is still alive.
enum class Shot { empty, unconfigured, conversation, error, busy, trimmed, restyling, clearConfirm, deleteConfirm, replaced };

// Papers are shown, never opened, here.
class NoLauncher : public UrlLauncher {
 public:
  bool launch(const QUrl&) override { return false; }
};

// The ids have to agree with each other: the root names sheet "s", and that sheet names root "r".
// The map id "m" is also the key under which the conversation is saved and the panel is opened.
MapDocument sampleMap() {
  MapDocument map;
  map.id = QStringLiteral("m");
  map.title = QStringLiteral("Transformers");
  MapNode root;
  root.id = QStringLiteral("r");
  root.mapId = map.id;
  root.sheetId = QStringLiteral("s");
  root.text = QStringLiteral("Transformers");
  map.sheets = {MapSheet{QStringLiteral("s"), map.id, QStringLiteral("Sheet 1"), root.id, 0}};
  map.nodes = {root};
  return map;
}

// Covers a heading, inline and display math, bold text and a list in one reply. The arXiv number
// is the same as that of the source attached in storeConversation.
const QString kAnswer = QStringLiteral(
    "## Scaled attention\n\nEach query is compared with every key, and the scores are scaled by $\\sqrt{d_k}$ "
    "before the softmax (arXiv:1706.03762):\n\n$$\\mathrm{Attention}(Q,K,V) = \\mathrm{softmax}\\left(\\frac{QK^T}{\\sqrt{d_k}}\\right)V$$\n\n"
    "- **Multi-head** attention runs several of these side by side.\n- Positions come from sinusoids or learned vectors.");

// Fixed times keep the order of messages and any displayed time equal from run to run; second 11
// falls one second after second 10.
ChatMessage at(ChatMessage message, const QString& id, int second) {
  message.id = id;
  message.createdAt = QDateTime::fromSecsSinceEpoch(1'700'000'000 + second, Qt::UTC);
  return message;
}

// One server-sent event carrying reasoning and answer text in the same delta. The blank line ends
// the event, and no closing event follows, so the reply stays unfinished.
QByteArray heldReplyWithReasoning() {
  test::Json frame{{"choices", {{{"delta", {{"reasoning_content", "The user asks about positions; recall the sinusoid formula."},
                                            {"content", "Positions are added to the token embeddings as "}}}}}}};
  return "data: " + QByteArray::fromStdString(frame.dump()) + "\n\n";
}

// Member order matters. The controllers hold pointers to the members above them and a callback
// capturing this, so they must be destroyed first, and a Scene must not be copied or moved. The
// lease comes last so that it is released before the registry goes.
struct Scene {
  test::GalleryDatabase database{sampleMap()};
  test::ScriptedModel model{QStringLiteral("openai")};
  AiSettingsSource settings;
  AiJobRegistry jobs;
  std::unique_ptr<ChatControllers> chats;
  std::optional<AiJobLease> analysis;

  explicit Scene(Shot shot) {
    model.server.respond("/v1/models", CannedResponse{.body = R"({"data": [{"id": "gpt-4o-mini"}]})"});
    model.model = QStringLiteral("gpt-4o-mini");
    AiSettings chosen = model.settings().copyWith({.loaded = true});
    if (shot == Shot::unconfigured) chosen.apiKey.clear();
    // The longer history holds four messages of 900 characters, 3600 in all, ahead of the usual
    // pair, to be set against this limit.
    if (shot == Shot::trimmed) chosen.cloudPromptLimit = 2600;
    settings.set(chosen);
    ChatServices services;
    services.histories = database.histories.get();
    services.settings = &settings;
    services.jobs = &jobs;
    services.client = [this] { return model.client(); };
    services.learnedContext = [](const QString&) { return std::optional<ContextLimit>(); };
    chats = std::make_unique<ChatControllers>(services);
    if (shot != Shot::empty && shot != Shot::unconfigured) storeConversation(shot == Shot::trimmed);
    // The lease is moved into a member because the result is local to this block; the job has to
    // stay held while the panel is shown.
    if (shot == Shot::busy) {
      AiJobAcquireResult held = jobs.acquire(AiActivityKind::analysis, QStringLiteral("other"), QStringLiteral("the project"));
      if (auto* granted = std::get_if<AiJobGranted>(&held)) analysis = std::move(granted->lease);
    }
  }

  void storeConversation(bool longer) {
    QList<ChatMessage> messages;
    // Even numbers become questions and odd ones answers, old0 to old3 at seconds 0 to 3, before
    // q1 at second 10.
    if (longer)
      for (int i = 0; i < 4; ++i)
        messages << at(i % 2 ? ChatMessage::assistant(QString(900, u'x'), model.model) : ChatMessage::user(QString(900, u'q')),
                       QStringLiteral("old%1").arg(i), i);
    messages << at(ChatMessage::user(QStringLiteral("How does attention weigh the tokens?")), QStringLiteral("q1"), 10);
    ChatMessage answer = at(ChatMessage::assistant(kAnswer, model.model), QStringLiteral("a1"), 11);
    answer.sources = {{"1706.03762", "Attention is all you need", "https://arxiv.org/abs/1706.03762"}};
    messages << answer;
    // Each save is awaited before the next, so the whole conversation is stored before a panel
    // opens it.
    for (const ChatMessage& message : messages) test::awaitTask(saveMapMessage(*database.histories, QStringLiteral("m"), message));
  }
};

// Searches all top-level widgets because a confirmation is a window of its own. Hidden windows are
// passed over, and the result is null when no visible one has the button.
QPushButton* visibleButton(const QString& name) {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* button = top->findChild<QPushButton*>(name); button && top->isVisible()) return button;
  return nullptr;
}

} // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("chat_screenshots");
  QDir().mkpath(out);
  NoLauncher links;
  const std::pair<Shot, const char*> shots[] = {
      {Shot::empty, "empty"},       {Shot::unconfigured, "not_configured"}, {Shot::conversation, "conversation"},
      {Shot::error, "error"},       {Shot::busy, "busy"},                   {Shot::trimmed, "trim_notice"},
      {Shot::restyling, "restyling"}, {Shot::clearConfirm, "clear_confirm"}, {Shot::deleteConfirm, "delete_confirm"},
      {Shot::replaced, "reply_replaced"}};
  for (const auto& [theme, mode] : {std::pair{"light", ThemeMode::light}, std::pair{"dark", ThemeMode::dark}}) {
    QApplication::setPalette(paletteFor(mode, ColorScheme::light));
    for (const auto& [shot, name] : shots) {
      Scene scene(shot);
      QWidget window;
      window.setAutoFillBackground(true);
      auto* layout = new QVBoxLayout(&window);
      layout->setContentsMargins(0, 0, 0, 0);
      ChatPanelServices services{.chats = scene.chats.get(), .settings = &scene.settings, .jobs = &scene.jobs, .links = &links};
      auto* panel = new ChatPanel(services, ChatSubject{QStringLiteral("m"), scene.database.documents->document(QStringLiteral("m")), std::nullopt, {}});
      layout->addWidget(panel);
      window.resize(760, 760);
      window.show();
      // The stored history must be in the list before the panel is driven: the restyling and
      // delete shots use the tiles of a1 and q1 without checking for null.
      test::settleFor(std::chrono::milliseconds(200));
      ChatController& chat = panel->controller();
      const auto ask = [&](const QString& question) {
        panel->input()->document()->setPlainText(question);
        panel->send();
      };
      switch (shot) {
        case Shot::conversation: {
          CannedResponse held{.contentType = "text/event-stream", .body = heldReplyWithReasoning()};
          held.chunked = true;
          // Keeps the connection open after the body, so the picture catches a reply still
          // streaming.
          held.ending = CannedResponse::Ending::hold;
          scene.model.server.script(scene.model.path(), {held});
          ask(QStringLiteral("And the positions?"));
          // Two stored messages plus the new question and its reply make four; the text check
          // waits for the first streamed words.
          test::waitUntil([&] { return chat.state().messages.size() == 4 && !chat.state().messages.back().text.isEmpty(); });
          break;
        }
        case Shot::error:
          scene.model.server.script(scene.model.path(), {CannedResponse{.status = 500, .body = R"({"error": {"message": "model crashed"}})"}});
          ask(QStringLiteral("Once more?"));
          test::waitUntil([&] { return !chat.turnRunning(); });
          break;
        case Shot::trimmed:
          scene.model.script({test::openAiText(QStringLiteral("Short answer."))});
          ask(QStringLiteral("Briefly?"));
          test::waitUntil([&] { return !chat.turnRunning(); });
          break;
        case Shot::restyling:
          panel->list()->tileFor(QStringLiteral("a1"))->startRestyle();
          break;
        // The click has to return with the dialog still open, since the grab and the cancel come
        // later in this function.
        case Shot::clearConfirm: panel->findChild<QToolButton*>("chat-clear-button")->click(); break;
        case Shot::deleteConfirm:
          panel->list()->tileFor(QStringLiteral("q1"))->findChild<QToolButton*>("chat-delete-button")->click();
          break;
        case Shot::replaced:
          scene.model.script({test::openAiText(QStringLiteral("A shorter take: the scores are **scaled** and normalised."))});
          panel->resend(QStringLiteral("q1"));
          // Matches the message bar's exact wording, so a change to that text must be made here
          // too.
          test::waitUntil([&] { return panel->messages().currentMessage() == QLatin1String("Reply replaced"); });
          break;
        // The empty, unconfigured and busy shots are complete once Scene is built.
        default: break;
      }
      test::settleFor(std::chrono::milliseconds(400));
      // For example, the error shot in dark gives chat_error_dark.png.
      const QString file = QStringLiteral("%1/chat_%2_%3.png").arg(out, QLatin1String(name), QLatin1String(theme));
      if (shot == Shot::clearConfirm || shot == Shot::deleteConfirm) {
        // The dialog stands over the panel: the screen shows both.
        QGuiApplication::primaryScreen()->grabWindow(0, window.x(), window.y(), window.frameGeometry().width(),
                                                     window.frameGeometry().height())
            .save(file);
        // Cancelling closes the dialog before its panel is deleted and leaves the conversation as
        // it was.
        if (QPushButton* cancel = visibleButton(shot == Shot::clearConfirm ? "chat-clear-cancel" : "chat-delete-message-cancel"))
          cancel->click();
      } else {
        window.grab().save(file);
      }
      // The held reply would not end by itself, so the turn is stopped and waited for before the
      // panel goes.
      chat.stop();
      test::waitUntil([&] { return !chat.turnRunning(); });
      // Deleted here rather than with the window, so that the settling below can finish remaining
      // events while the Scene still exists.
      delete panel;
      test::settleFor(std::chrono::milliseconds(100));
    }
  }
  return 0;
}
