// Renders the research panel in each of its states (nothing asked yet, a tool running, a reply
// streaming, the reply with its sources, review in a wide and a narrow window, a failure, a saved
// note), in the light and the dark theme, as PNG files for looking at:
// research_panel_gallery <output folder>. Run it under a real X server (xvfb-run -a). The runs go
// to a scripted model on loopback and save into a map of a temporary encrypted database.
#include "ai/map/ui/node_research_panel.h"
#include "ai/providers/agent/agent_test_support.h"
#include "ai/providers/ai_client.h"
#include "ai/providers/jobs/ai_job_registry.h"
#include "app/ui/theme.h"
#include "platform/color_scheme.h"
#include "platform/url_launcher.h"
#include "settings/ai_settings_source.h"
#include "support/gallery_database.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QCoroTimer>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>


using namespace corvane;
using test::CannedResponse;

namespace {

// Like the ids of the map and sheet, the note is set here; without one the node counts as not yet
// noted, which decides how a finished reply ends up in the panel.
MapNode node(const QString& id, std::optional<QString> parent, const QString& text, std::optional<QString> note = std::nullopt) {
  MapNode made;
  made.id = id;
  made.mapId = QStringLiteral("m");
  made.sheetId = QStringLiteral("s");
  made.parentId = std::move(parent);
  made.text = text;
  made.noteHtml = std::move(note);
  return made;
}

// Node "a" has a long text and no note, node "b" has a note. main() picks between them by the
// state it wants, so both properties have to stay.
MapDocument sampleMap() {
  MapDocument map;
  map.id = QStringLiteral("m");
  map.title = QStringLiteral("Quantum computing");
  map.sheets = {MapSheet{QStringLiteral("s"), QStringLiteral("m"), QStringLiteral("Sheet 1"), QStringLiteral("r"), 0}};
  map.nodes = {node("r", std::nullopt, "Quantum computing"),
               node("a", "r", "Surface codes and the thresholds that make fault-tolerant quantum computers possible"),
               node("b", "r", "Qubits", QStringLiteral("<p>A qubit holds a superposition of 0 and 1.</p>"))};
  return map;
}

// Holds an inline formula, a display formula and two citations that match kPapers, so one answer
// shows all of these. The streaming shot cuts it at 160 characters, just after "falls as ": the
// inline formula is whole and the first citation has not come yet.
const QString kAnswer = QStringLiteral(
    "Surface codes place qubits on a lattice and measure stabilisers to find errors. Below a threshold of about "
    "$p_{th} \\approx 1\\%$ the logical error rate falls as the distance grows (arXiv:2409.12345).\n\n"
    "$$p_L \\propto (p/p_{th})^{(d+1)/2}$$\n\nFast decoders keep up with the measurement rounds (arXiv:2401.00002).");

const QList<PaperSource> kPapers{{"2409.12345", "Surface codes below threshold", "https://arxiv.org/abs/2409.12345"},
                                 {"2401.00002", "Decoders for <i>noisy</i> qubits", "https://arxiv.org/abs/2401.00002"}};

// `sources` and `review` are set up alike and wait for the same condition; `review` is also taken
// in a narrow window.
enum class Shot { empty, tool, streaming, sources, review, failure, saved };

// Papers are shown, never opened, here.
class NoLauncher : public UrlLauncher {
 public:
  bool launch(const QUrl&) override { return false; }
};

// Owns the database, the model, the settings and the job registry behind one panel. The panel
// receives raw pointers into it, including the database connection, so it has to be gone before
// the scene is.
struct Scene {
  test::GalleryDatabase database{sampleMap()};
  test::ScriptedModel model{QStringLiteral("openai")};
  AiSettingsSource settings;
  AiJobRegistry jobs;

  explicit Scene(Shot shot) {
    model.server.respond("/v1/models", CannedResponse{.body = R"({"data": [{"id": "qwen2.5-7b-instruct"}]})"});
    // Set before model.settings() is read below, and equal to the one name that the model list
    // above offers.
    model.model = QStringLiteral("qwen2.5-7b-instruct");
    settings.set(model.settings().copyWith({.loaded = true}));
    if (shot == Shot::streaming) {
      CannedResponse first{.contentType = "text/event-stream",
                           .body = "data: " + QByteArray::fromStdString(test::openAiTextFrame(kAnswer.left(160)).dump()) + "\n\n"};
      first.chunked = true;
      // The reply is never finished, so the panel stays busy with part of the text until it is
      // closed.
      first.ending = CannedResponse::Ending::hold;
      model.server.script(model.path(), {first});
    }
    // For this shot services() sets no article agent, so the question goes to the scripted model
    // and meets the 500.
    if (shot == Shot::failure)
      model.server.script(model.path(), {CannedResponse{.status = 500, .body = R"({"error": {"message": "model crashed"}})"}});
  }

  // Builds the services for one shot. `empty`, `streaming` and `failure` leave the article agent
  // unset; the other shots replace it with a coroutine that needs no network.
  ResearchServices services(Shot shot) {
    ResearchServices s{.ai = {.settings = &settings, .jobs = &jobs, .client = [this] { return model.client(); }},
                       .histories = database.histories.get()};
    if (shot == Shot::tool) {
      s.ai.articleAgent = [](QString, QList<ChatMessage>, AiSettings, std::shared_ptr<CancelToken> cancel, bool,
                             AgentEventListener listener) -> QCoro::Task<std::optional<ArticleAgentOutcome>> {
        // The tool event is what gives the panel a tool status, the field reached() waits for.
        listener({AgentEvent::Kind::toolStarted, QStringLiteral("arxiv_search_papers")});
        listener({AgentEvent::Kind::textArrived, QStringLiteral("Looking for papers on surface codes…")});
        // Holds until the panel goes.
        while (!cancel->isCancelled()) co_await QCoro::sleepFor(std::chrono::milliseconds(50));
        co_return std::nullopt;
      };
    }
    if (shot == Shot::sources || shot == Shot::review || shot == Shot::saved) {
      s.ai.articleAgent = [](QString, QList<ChatMessage>, AiSettings, std::shared_ptr<CancelToken>, bool,
                             AgentEventListener) -> QCoro::Task<std::optional<ArticleAgentOutcome>> {
        co_return ArticleAgentOutcome{std::nullopt, kAnswer, kPapers, {QStringLiteral("2409.12345"), QStringLiteral("2401.00002")}};
      };
    }
    UndoHistories* editing = database.histories.get();
    // Looks the node up in the current document on each call, not in the copy the panel was opened
    // with, and gives nothing when the node is no longer there. It holds a plain pointer to the
    // histories, valid while the scene lives.
    s.freshTarget = [editing](const QString& nodeId) -> std::optional<ResearchNoteTarget> {
      for (const MapNode& shown : editing->documents().document(QStringLiteral("m")).nodes)
        if (shown.id == nodeId) return ResearchNoteTarget{shown, std::nullopt};
      return std::nullopt;
    };
    return s;
  }
};

// Tells whether the session has come to the state of the shot. `sources`, `review` and `saved` get
// the same answer from the agent; the node decides the rest, as a reply for a node with a note
// waits for review and one for a node without a note is saved.
bool reached(Shot shot, NodeResearchPanel& panel) {
  const ResearchState& state = panel.session().state();
  switch (shot) {
    case Shot::empty: return true;
    case Shot::tool: return state.toolStatus.has_value();
    // Busy alone is not enough, as the panel can be busy before any text has arrived.
    case Shot::streaming: return state.busy && !state.reply.isEmpty();
    case Shot::sources:
    case Shot::review: return state.review;
    case Shot::failure: return state.error.has_value();
    case Shot::saved: return state.saved;
  }
  return true;
}

} // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("research_gallery");
  QDir().mkpath(out);
  NoLauncher links;
  struct Take {
    Shot shot;
    const char* name;
    QSize window;
  };
  // Eight takes in two themes make 16 images. In the narrow window the panel is 420 - 80 = 340
  // pixels wide, under the 420 from which the replace strip fits on one row; in the wide one it is
  // 620.
  const Take takes[] = {{Shot::empty, "empty", {1000, 720}},         {Shot::tool, "tool_status", {1000, 720}},
                        {Shot::streaming, "streaming", {1000, 720}}, {Shot::sources, "sources", {1000, 720}},
                        {Shot::review, "review_wide", {1000, 720}},  {Shot::review, "review_narrow", {420, 720}},
                        {Shot::failure, "error", {1000, 720}},       {Shot::saved, "saved", {1000, 720}}};
  for (const auto& [theme, mode] : {std::pair{"light", ThemeMode::light}, std::pair{"dark", ThemeMode::dark}}) {
    QApplication::setPalette(paletteFor(mode, ColorScheme::light));
    for (const Take& take : takes) {
      QWidget window;
      window.setAutoFillBackground(true);
      window.resize(take.window);
      window.show();
      test::settleFor(std::chrono::milliseconds(50));
      // A fresh scene for each take, so a note saved in one shot cannot turn up in the next.
      Scene scene(take.shot);
      // Read back from the database, so the panel and the later save work on the same stored map.
      const MapDocument map = scene.database.documents->document(QStringLiteral("m"));
      // Review and sources show a reply for a node that already has a note.
      const bool noted = take.shot == Shot::review || take.shot == Shot::sources;
      MapNode picked;
      for (const MapNode& shown : map.nodes)
        if (shown.id == (noted ? QLatin1String("b") : QLatin1String("a"))) picked = shown;
      auto* panel = new NodeResearchPanel(scene.services(take.shot), picked, map.nodes,
                                          {{}, &links, nullptr, &scene.database.store->connection()}, &window);
      panel->show();
      // Lets the panel take in the settings first: click() on a disabled button does nothing, and
      // the shot would never start.
      test::settleFor(std::chrono::milliseconds(50));
      if (take.shot != Shot::empty) panel->findChild<QPushButton*>("node-research-ask-button")->click();
      // A miss is logged and the picture is taken all the same; the exit code does not show it.
      if (!test::waitUntil([&] { return reached(take.shot, *panel); })) qWarning("state not reached: %s", take.name);
      test::settleFor(std::chrono::milliseconds(300));
      // For example "research_review_narrow_dark.png".
      panel->grab().save(QStringLiteral("%1/research_%2_%3.png").arg(out, QLatin1String(take.name), QLatin1String(theme)));
      panel->reject();
      // Deleted by hand because the parent window outlives `scene`; waiting for the window to
      // delete it would leave the panel with pointers to destroyed objects.
      delete panel;
      // Longer than the 50 ms between two looks of the tool agent, so that agent can see the
      // cancel and finish before the scene is destroyed.
      test::settleFor(std::chrono::milliseconds(100));
    }
  }
  return 0;
}
