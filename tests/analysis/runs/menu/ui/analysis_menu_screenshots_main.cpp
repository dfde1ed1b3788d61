// Writes screenshots of the analysis marks dialog and the analysis entries of the map AI menu,
// light and dark, into the folder given as the first argument, for looking at by eye; not a test.
#include "analysis/runs/menu/ui/analysis_marks_dialog.h"
#include "analysis/runs/menu/ui/analysis_menu_action.h"
#include "app/ui/theme.h"
#include "editor/screen/ui/entry_popup.h"
#include "screenshots_main.h"
#include "support/wait_until.h"
#include "view/canvas/analysis_marks.h"

#include <QDialog>

namespace corvane {
namespace {

using namespace std::chrono_literals;

// A fixed wait for windows to open, draw or go away. Each grab below comes after one, so the
// picture shows a finished widget.
void settle() { test::settleFor(300ms); }

// Incomplete and truncated are set on each node; `stale` adds the third mark, for the picture that
// shows them all.
MapNode markedNode(bool stale) {
  MapNode node;
  node.attributes = {{analysis_attribute::key, QStringLiteral("k")},
                     {analysis_attribute::incomplete, QStringLiteral("timeout")},
                     {analysis_attribute::truncated, QStringLiteral("12")}};
  if (stale) node.attributes.append({analysis_attribute::stale, QStringLiteral("true")});
  return node;
}

void shootMarks(const QString& path, QSize size, AnalysisMarksRequest request) {
  QWidget window;
  window.resize(size);
  window.show();
  // The task is held and not awaited, since the dialog has to stay open while it is grabbed;
  // rejecting the dialog is what lets it end.
  auto asking = showAnalysisMarksDialog(&window, std::move(request));
  settle();
  // If the dialog is not found, no picture is written and the remaining ones are still made.
  if (auto* dialog = window.findChild<QDialog*>(QStringLiteral("analysis-marks-dialog"))) {
    dialog->grab().save(path);
    dialog->reject();
  }
  settle();
  // Deletes what was queued with deleteLater now, while the parent window still exists, so nothing
  // is carried over into the next picture.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void shootMenu(const QString& path, std::optional<AnalysisRunStanding> standing, bool held) {
  QWidget window;
  window.resize(520, 640);
  window.show();
  AnalysisMenuState state;
  // The overview is what makes this an analysed map; here it has one lens on sheet "s".
  state.overview = MapAnalysisOverview{};
  state.overview->lensBySheet.insert(QStringLiteral("s"), AnalysisLens::architecture);
  if (standing) {
    state.summary = AnalysisRunSummary{};
    state.summary->standing = *standing;
  }
  state.engineOfMapHeld = held;
  auto* popup = new EntryPopup(&window);
  popup->addEntry({QStringLiteral("extend"), {}, QStringLiteral("Extend map with AI")});
  popup->addEntry({QStringLiteral("chat"), {}, QStringLiteral("Chat about map with AI")});
  popup->addDivider();
  // The two entries above are written out by hand; these come from the same functions that turn a
  // menu state into entries, so the picture shows their real texts and disabled looks.
  for (const MenuEntry& entry : analysisMenuPopupEntries(analysisMenuEntries(state), window.palette())) popup->addEntry(entry);
  popup->popup(window.mapToGlobal(QPoint(16, 16)));
  settle();
  popup->grab().save(path);
  popup->close();
  delete popup;
  settle();
}

void shootAll(const QString& folder, bool dark) {
  // Set for the whole application before any widget is made, so each window below is created in
  // the right colours.
  QApplication::setPalette(dark ? darkPalette() : lightPalette());
  settle();
  const QString suffix = dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png");
  // With the name "marks-all" and dark set, this gives "marks-all-dark.png" in the folder.
  const auto path = [&](const QString& name) { return QDir(folder).filePath(name + suffix); };

  // The title contains tags and an ampersand, so the picture shows whether they appear as plain
  // characters.
  shootMarks(path(QStringLiteral("marks-all")), QSize(800, 600),
             {true, analysisMarksOf(markedNode(true), true), QStringLiteral("<b>Parser</b> & lexer")});
  shootMarks(path(QStringLiteral("marks-extend")), QSize(800, 600),
             {true, analysisMarksOf(markedNode(false), false), QStringLiteral("Checkout")});
  // A narrow window and an empty title, to see how the dialog wraps and what it says without a
  // name.
  shootMarks(path(QStringLiteral("marks-narrow")), QSize(380, 560),
             {false, analysisMarksOf(markedNode(false), false), QString()});
  shootMenu(path(QStringLiteral("menu-interrupted")), AnalysisRunStanding::interrupted, false);
  // The one picture with the engine held, as it is while a run is going.
  shootMenu(path(QStringLiteral("menu-going")), AnalysisRunStanding::going, true);
  shootMenu(path(QStringLiteral("menu-finished")), AnalysisRunStanding::finished, false);
}

} // namespace
} // namespace corvane

int main(int argc, char** argv) { return corvane::test::runScreenshots(argc, argv, corvane::shootAll); }
