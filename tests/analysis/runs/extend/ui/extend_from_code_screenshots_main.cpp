// Writes screenshots of the extend-from-code dialog in each of its states, light and dark, into the
// folder given as the first argument, for looking at by eye; not a test.
#include "app/ui/theme.h"
#include "extend_dialog_states.h"
#include "screenshots_main.h"

namespace corvane {
namespace {

// Ten passes rather than one, because handling an event can post further events, and a picture
// taken too early could show a half-finished layout.
void settle() {
  for (int i = 0; i < 10; ++i) QApplication::processEvents();
}

void save(ExtendFromCodeDialog& dialog, const QString& folder, const QString& name, bool dark) {
  const QString suffix = dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png");
  dialog.grab().save(QDir(folder).filePath(QStringLiteral("extend-code-") + name + suffix));
}

// The answer and preparations are put into the script before the dialog is built from it, so the
// dialog meets them whenever it asks.
void shootAnswer(const QString& folder, bool dark, const QString& name, ManualAnswer answer,
                 std::deque<ExtendFromCodePrepared> prepared = {}) {
  test::ScriptedExtendServices script;
  // An empty deque leaves the script's own preparations in place, so only a state that needs a
  // different one passes it.
  if (!prepared.empty()) script.prepared = std::move(prepared);
  script.session->answers = {std::move(answer)};
  test::ShownExtendDialog shown(script);
  settle();
  save(*shown.dialog, folder, name, dark);
}

void shootAll(const QString& folder, bool dark) {
  // The palette is changed before any dialog of this round exists, so each one is built and
  // painted in it.
  QApplication::setPalette(dark ? darkPalette() : lightPalette());
  settle();

  ManualProposals proposals = test::mixedProposals(3);
  proposals.droppedCount = 2;
  proposals.clearsMarks = true;
  shootAnswer(folder, dark, QStringLiteral("proposals"), proposals);
  shootAnswer(folder, dark, QStringLiteral("only-kept"), test::onlyKept());
  shootAnswer(folder, dark, QStringLiteral("nothing-new"), ManualProposals{});
  shootAnswer(folder, dark, QStringLiteral("leaf"), ManualLeaf{QStringLiteral("It is one configuration file.")});
  shootAnswer(folder, dark, QStringLiteral("refused"),
              ManualRefused{QStringLiteral("The model stopped after too many turns."), QStringLiteral("turns: 12 of 12")});
  shootAnswer(folder, dark, QStringLiteral("folder-moved"), ManualStopped{},
              {ManualExpansionRefused{manual_text::folderMoved}});

  {
    test::ScriptedExtendServices script;
    // Holding the session keeps the run open, so the tool calls below arrive while the dialog is
    // still running.
    script.session->hold = true;
    test::ShownExtendDialog shown(script);
    script.session->toolCall(QStringLiteral("code_read_file"));
    script.session->toolCall(QStringLiteral("code_list_files"));
    settle();
    save(*shown.dialog, folder, QStringLiteral("running"), dark);
    shown.dialog->state().stop();
    // The run need not be over when stop() returns. Without this wait the picture could still show
    // the running state.
    test::waitUntil([&] { return !shown.dialog->state().running(); });
    settle();
    save(*shown.dialog, folder, QStringLiteral("stopped"), dark);
  }
  {
    test::ScriptedExtendServices script;
    // The job is taken before the dialog opens and its result stays in scope until after the
    // picture, so the dialog finds the analysis in its way.
    AiJobAcquireResult analysis = script.jobs.acquire(AiActivityKind::analysis, QStringLiteral("map-2"), QStringLiteral("shop"));
    test::ShownExtendDialog shown(script);
    settle();
    save(*shown.dialog, folder, QStringLiteral("blocked"), dark);
  }
}

} // namespace
} // namespace corvane

int main(int argc, char** argv) { return corvane::test::runScreenshots(argc, argv, corvane::shootAll); }
