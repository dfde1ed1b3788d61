// Renders the connection diagnostics card in each phase, the AI failure card and the busy banner,
// in the light and the dark theme at 360 and 600 px, as PNG files for looking at:
// providers_gallery <output folder>. Run it under a real X server (xvfb-run -a).
#include "ai/providers/diagnostics/connection_test.h"
#include "ai/providers/jobs/ai_job.h"
#include "ai/providers/ui/ai_failure_card.h"
#include "ai/providers/ui/ai_job_blocker_banner.h"
#include "ai/providers/ui/connection_diagnostics_card.h"
#include "app/ui/theme.h"
#include "diagnostics_states.h"
#include "platform/color_scheme.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

using namespace corvane;
using namespace std::chrono_literals;

namespace {

using Status = LlmDiagnosticStatus;
using Stage = LlmDiagnosticStage;
using Phase = LlmDiagnosticPhase;

// Starts from the shared test state and adds the two values these cards have in common. The stage
// list goes by position: each pair is a status and the text beside it, and the states in main give
// four pairs. Fields set here are only defaults, so a state may replace them afterwards, as the
// failed one does with its model.
ConnectionTestState stateOf(Phase phase, QList<std::pair<Status, QString>> stages) {
  ConnectionTestState state = test::diagnosticsState(phase, std::move(stages));
  state.model = "qwen2.5:7b-instruct";
  state.elapsed = 3400ms;
  return state;
}

// Builds one widget inside a throwaway frame, lets it lay itself out at the given width and saves
// the picture. make must create its widget on the heap with the given parent: the frame lives on
// the stack and deletes its children when the function returns.
void shoot(const QString& path, int width, const std::function<QWidget*(QWidget*)>& make) {
  QWidget frame;
  frame.setAutoFillBackground(true);
  auto* column = new QVBoxLayout(&frame);
  column->setContentsMargins(16, 16, 16, 16);
  column->addWidget(make(&frame));
  column->addStretch();
  frame.resize(width, 200);
  frame.show();
  // Showing a widget only queues its layout and paint events. They have to run before the height
  // below is measured, and again after the resize before the frame is grabbed.
  test::settleFor(std::chrono::milliseconds(150));
  // Wrapped text needs more height at 360 px than at 600 px, so the height is asked for at this
  // width. heightForWidth gives -1 when nothing in the layout depends on the width, and the
  // maximum then falls back to the size hint.
  frame.resize(width, std::max(frame.heightForWidth(width), frame.sizeHint().height()));
  test::settleFor(std::chrono::milliseconds(150));
  frame.grab().save(path);
}

} // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screens");
  // Creates missing parent folders as well, and an existing folder is fine, so a second run writes
  // into the same place.
  QDir().mkpath(out);
  // The cards need a ConnectionTest to refer to, but main never starts it: what they show comes
  // from the states below.
  ConnectionTest test{ConnectionTestServices{}};

  ConnectionTestState running = stateOf(Phase::running, {{Status::passed, "38 ms"}, {Status::passed, "no key required"},
                                                         {Status::running, ""}, {Status::pending, ""}});
  ConnectionTestState passed = stateOf(Phase::passed, {{Status::passed, "38 ms"}, {Status::passed, "no key required"},
                                                       {Status::passed, "qwen2.5:7b-instruct"}, {Status::passed, "2.4 s"}});
  // After a cancel the stages that were not reached are notChecked, while the running state above
  // still has one pending.
  ConnectionTestState canceled = stateOf(Phase::canceled, {{Status::passed, "38 ms"}, {Status::passed, "no key required"},
                                                           {Status::notChecked, ""}, {Status::notChecked, ""}});
  ConnectionTestState failed = stateOf(Phase::failed, {{Status::passed, "38 ms"}, {Status::passed, "no key required"},
                                                       {Status::failed, ""}, {Status::notChecked, ""}});
  // The long name tests how the card wraps. It must be set before the two messages below, which
  // are built from failed.model.
  failed.model = "hf.co/bartowski/Qwen2.5-Coder-14B-Instruct-GGUF:Q4_K_M-with-a-long-tag";
  failed.runtimeFault = LocalRuntimeFault::modelNotDownloaded;
  failed.failedStage = Stage::model;
  failed.userMessage = "\"" + failed.model + "\" is not downloaded yet, so Ollama cannot serve it. Download it to use it, or pick "
                       "one that is already there. Ollama has: llama3.2:3b, qwen2.5:7b.";
  failed.technicalDetail = "Selected \"" + failed.model + "\". Server lists: llama3.2:3b, qwen2.5:7b";
  ConnectionTestState unreachable = stateOf(Phase::failed, {{Status::failed, "2.0 s"}, {Status::notChecked, ""},
                                                            {Status::notChecked, ""}, {Status::notChecked, ""}});
  unreachable.providerId = "openai";
  unreachable.baseUrl = "https://api.example.com/v1";
  unreachable.userMessage = "Cannot reach https://api.example.com/v1 — the server is not answering. Check the address, that the "
                            "server is running, and that it accepts connections from this device.";
  unreachable.technicalDetail = "HttpClientException: Connection refused";

  const std::pair<const char*, ConnectionTestState> cards[] = {
      {"card_running", running}, {"card_passed", passed}, {"card_canceled", canceled}, {"card_failed", failed},
      {"card_unreachable", unreachable}};

  AiJob analysis;
  analysis.kind = AiActivityKind::analysis;
  analysis.subject = "garden-planner";
  // An action that does nothing, so the job has one set without there being real work to stop.
  analysis.stopAction = [] {};

  // Two themes, two widths and seven widgets (five diagnostics cards, the failure card and the
  // banner) make 28 pictures. The palette is set before the widgets of a theme are built.
  for (const auto& [theme, mode] : {std::pair{"light", ThemeMode::light}, std::pair{"dark", ThemeMode::dark}}) {
    QApplication::setPalette(paletteFor(mode, ColorScheme::light));
    for (const int width : {360, 600}) {
      // The first arg call fills %1 to %3 in one pass and the second puts the width into %4, as in
      // screens/card_failed_dark_360.png.
      const auto name = [&](const char* what) { return QStringLiteral("%1/%2_%3_%4.png").arg(out, QLatin1String(what), QLatin1String(theme)).arg(width); };
      for (const auto& [what, state] : cards)
        shoot(name(what), width, [&, state = state](QWidget* parent) {
          auto* card = new ConnectionDiagnosticsCard(test, {.retry = [] {}, .fix = [] {}}, nullptr, parent);
          card->showState(state);
          // Opens the details so that they are in the picture too. The check lets a card without
          // that button pass.
          if (auto* toggle = card->findChild<QPushButton*>("diagnostics-show-details-button")) toggle->click();
          return card;
        });
      shoot(name("failure_card"), width, [](QWidget* parent) {
        auto* card = new AiFailureCard("The model sent nothing for 5 min, so the app stopped waiting. Check that it is loaded and "
                                       "not sharing memory with another model.",
                                       "StallTimeout: no reply within 300 s", {.retry = [] {}, .runDiagnostics = [] {}}, parent);
        card->findChild<QPushButton*>("ai-error-details-button")->click();
        return card;
      });
      shoot(name("busy_banner"), width, [&](QWidget* parent) { return new AiJobBlockerBanner(*chatBusyNotice(analysis), parent); });
    }
  }
  return 0;
}
