// Renders both extend dialogs in each body state (the model held by an analysis, a failure, a run
// streaming its reply, edits ready with their notes, a reply without edits), expanded or not, in
// the light and the dark theme, as PNG files for looking at: extend_dialogs_gallery <output folder>.
// Run it under a real X server (xvfb-run -a). The runs go to a scripted model on loopback.
#include "ai/map/ui/extend_dialog.h"
#include "ai/providers/agent/agent_test_support.h"
#include "ai/providers/ai_client.h"
#include "ai/providers/jobs/ai_job_registry.h"
#include "app/ui/theme.h"
#include "platform/color_scheme.h"
#include "platform/url_launcher.h"
#include "settings/ai_settings_source.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QDir>
#include <QTimer>


using namespace corvane;
using test::CannedResponse;

namespace {

// Every node gets map "m" and sheet "s", the ids that sampleMap() uses, so a node made here
// belongs to that map without more setup. Passing no parent makes a root.
MapNode node(const QString& id, std::optional<QString> parent, const QString& text) {
  MapNode made;
  made.id = id;
  made.mapId = QStringLiteral("m");
  made.sheetId = QStringLiteral("s");
  made.parentId = std::move(parent);
  made.text = text;
  return made;
}

// The long title and the markup in node "a" are there for the eye: the images show how a long line
// is laid out and whether "<b>" and "&" appear as typed.
MapDocument sampleMap() {
  MapDocument map;
  map.id = QStringLiteral("m");
  map.title = QStringLiteral("Quantum computing for the curious reader, from qubits to the codes that protect them");
  map.sheets = {MapSheet{QStringLiteral("s"), QStringLiteral("m"), QStringLiteral("Sheet 1"), QStringLiteral("r"), 0}};
  // The order counts: main() hands nodes[1] to the node dialog, so "a" has to stay second. The
  // root's id "r" is also the one named in the sheet above.
  map.nodes = {node("r", std::nullopt, "Quantum computing"), node("a", "r", "Error correction <b>codes</b> & thresholds"),
               node("b", "r", "Qubits")};
  return map;
}

// One new child and two notes. The first note cites 2409.12345, which is among the papers
// services() returns; 2302.99999 is not, so the ready images also show a citation without a source
// behind it.
const QString kEdits = QStringLiteral(
    R"x({"mapEdits": [{"action": "addChild", "parentId": "a", "text": "Surface codes"},)x"
    R"x( {"action": "appendNote", "nodeId": "a", "text": "Thresholds near 1% (arXiv:2409.12345)"},)x"
    R"x( {"action": "appendNote", "nodeId": "b", "text": "Made up (arXiv:2302.99999)"}]})x");

enum class Body { busy, failure, running, ready, none };

// Owns what a dialog works with. services() hands out pointers into this object and a lambda
// holding `this`, so a Scene has to outlive its dialog.
struct Scene {
  test::ScriptedModel model{QStringLiteral("openai")};
  AiSettingsSource settings;
  AiJobRegistry jobs;
  // Keeps the grant for as long as the scene lives; a grant dropped at once would not keep the
  // model busy while the dialog is drawn.
  std::optional<AiJobGranted> held;

  // main() shows the dialog and presses nothing, so whatever leads to a body state has to be in
  // place here or in services() before the dialog is made.
  explicit Scene(Body body) {
    model.server.respond("/v1/models", CannedResponse{.body = R"({"data": [{"id": "m"}]})"});
    AiSettings configured = model.settings().copyWith({.loaded = true});
    // Loaded settings with an empty model name: the dialog then has a message to show, which is
    // what reached() waits for.
    if (body == Body::failure) configured = configured.copyWith({.model = QString()});
    settings.set(configured);
    if (body == Body::busy) held = std::get<AiJobGranted>(jobs.acquire(AiActivityKind::analysis, "other", "Project"));
    if (body == Body::running) {
      // The first 120 characters of kEdits hold the whole first edit and the second one up to just
      // before its "text", so the running state shows a reply cut off in mid-JSON.
      CannedResponse first{.contentType = "text/event-stream",
                           .body = "data: " + QByteArray::fromStdString(test::openAiTextFrame(kEdits.left(120)).dump()) + "\n\n"};
      first.chunked = true;
      // The reply is held open after this one piece. If it ended, the run would end too and the
      // picture would no longer show a running state.
      first.ending = CannedResponse::Ending::hold;
      model.server.script(model.path(), {first});
    }
    // The agent set in services() for this state reports "offline" and brings no reply, so the
    // empty edit list has to come from this scripted answer.
    if (body == Body::none) model.script({test::openAiText(R"({"response": {"mapEdits": []}})")});
  }

  ExtendServices services(Body body) {
    ExtendServices s{.ai = {.settings = &settings, .jobs = &jobs, .client = [this] { return model.client(); }}};
    if (body == Body::ready) {
      // The lambda captures nothing and reads only the global kEdits, so the coroutine does not
      // depend on the lambda object or the scene staying alive.
      s.ai.articleAgent = [](QString, QList<ChatMessage>, AiSettings, std::shared_ptr<CancelToken>, bool,
                          AgentEventListener) -> QCoro::Task<std::optional<ArticleAgentOutcome>> {
        co_return ArticleAgentOutcome{std::nullopt, kEdits,
                                      {PaperSource{"2409.12345", "Surface codes below threshold", "https://arxiv.org/abs/2409.12345"},
                                       PaperSource{"2401.00002", "Decoders for <i>noisy</i> qubits", "https://arxiv.org/abs/2401.00002"}},
                                      {QStringLiteral("2409.12345"), QStringLiteral("2401.00002")}};
      };
    }
    if (body == Body::none) {
      s.ai.articleAgent = [](QString, QList<ChatMessage>, AiSettings, std::shared_ptr<CancelToken>, bool,
                          AgentEventListener) -> QCoro::Task<std::optional<ArticleAgentOutcome>> {
        co_return ArticleAgentOutcome{QStringLiteral("offline"), {}, {}, {}};
      };
    }
    return s;
  }
};

// Papers are shown, never opened, here.
class NoLauncher : public UrlLauncher {
 public:
  bool launch(const QUrl&) override { return false; }
};

// Tells whether the dialog's session has arrived at the wanted state. Busy is true at once,
// because Scene takes the job before the dialog exists.
bool reached(Body body, ExtendDialog& dialog) {
  const ExtendState& state = dialog.session().state();
  switch (body) {
    case Body::busy: return true;
    case Body::failure: return state.message.has_value();
    // Both parts are needed: a run can be under way with no text yet, and that image would show an
    // empty reply.
    case Body::running: return state.running && !state.reply.isEmpty();
    case Body::ready:
    case Body::none: return state.edits.has_value();
  }
  return true;
}

} // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("extend_gallery");
  QDir().mkpath(out);
  const MapDocument map = sampleMap();
  NoLauncher links;
  const std::pair<Body, const char*> bodies[] = {
      {Body::busy, "busy"}, {Body::failure, "failure"}, {Body::running, "running"}, {Body::ready, "ready"}, {Body::none, "none"}};
  for (const auto& [theme, mode] : {std::pair{"light", ThemeMode::light}, std::pair{"dark", ThemeMode::dark}}) {
    QApplication::setPalette(paletteFor(mode, ColorScheme::light));
    for (const auto& [body, bodyName] : bodies) {
      // Five bodies, two dialogs, two sizes and two themes make 40 images.
      for (const bool nodeDialog : {false, true}) {
        for (const bool expanded : {false, true}) {
          QWidget window;
          window.setAutoFillBackground(true);
          window.resize(1000, 720);
          window.show();
          test::settleFor(std::chrono::milliseconds(50));
          Scene scene(body);
          ExtendDialog* dialog =
              nodeDialog ? static_cast<ExtendDialog*>(new ExtendNodeDialog(scene.services(body), map.nodes[1], map.nodes, map,
                                                                           "s", {{}, &links}, &window))
                         : new ExtendMapDialog(scene.services(body), map, "s", {{}, &links}, &window);
          dialog->show();
          if (expanded) dialog->setExpanded(true);
          // A state that does not come is only logged. The image is still saved and the exit code
          // stays 0, so read the output before trusting a picture.
          if (!test::waitUntil([&] { return reached(body, *dialog); })) qWarning("state not reached: %s", bodyName);
          test::settleFor(std::chrono::milliseconds(200));
          // For example "map_ready_dark_expanded.png", or "node_busy_light.png" when not expanded.
          const QString path = QStringLiteral("%1/%2_%3_%4%5.png")
                                   .arg(out, nodeDialog ? QStringLiteral("node") : QStringLiteral("map"), QLatin1String(bodyName),
                                        QLatin1String(theme), expanded ? QStringLiteral("_expanded") : QString());
          dialog->grab().save(path);
          dialog->reject();
          // The dialog is a child of `window`, which is declared before `scene` and so destroyed
          // after it. Left to its parent, the dialog would outlive the settings and jobs it points
          // to.
          delete dialog;
          test::settleFor(std::chrono::milliseconds(20));
        }
      }
    }
  }
  return 0;
}
