/*
 * Reads how a map's analyses stand for its menu, and carries out the entry the user picks.
 * runAnalysisMenuAction passes the pick to performMenuAction, which gives back a refusal text or
 * nothing, and shows a refusal in the screen's message bar. When the refusal says the folder
 * moved, the bar's button leads through relocateAndRepeat back to runAnalysisMenuAction with the
 * same entry. The screen may be destroyed while any of these coroutines waits, so it is held in a
 * QPointer and tested again after a wait before a message is put on it.
 */
#include "analysis/runs/menu/ui/analysis_menu_action.h"

#include "analysis/engine/run/analysis_run_engine.h"
#include "analysis/runs/actions/analysis_actions.h"
#include "analysis/runs/actions/follow_up_check.h"
#include "analysis/runs/formats/folder_name.h"
#include "analysis/runs/journal/analysis_providers.h"
#include "analysis/runs/journal/current_analysis.h"
#include "analysis/runs/revert/ui/revert_from_status_area.h"
#include "analysis/runs/setup/maps_made_from_folder.h"
#include "analysis/runs/setup/ui/confirm_code_leaves_computer.h"
#include "analysis/runs/setup/ui/lens_picker_dialog.h"
#include "app/frame/line_icon.h"
#include "app/frame/message_bar.h"
#include "app/log/fire_and_forget.h"

#include <QPointer>
#include <QWidget>

namespace corvane {

namespace {

const QString kRelocateLabel = QStringLiteral("Choose the new location…");

// Callers here mark "no sheet" with an empty id, whereas the summaries and carryOn take an empty
// optional.
std::optional<QString> sheetOrNone(const QString& sheetId) {
  return sheetId.isEmpty() ? std::nullopt : std::optional(sheetId);
}

std::optional<QString> refusalText(const ActionOutcome& outcome) {
  if (const ActionRefused* refused = refusalOf(outcome)) return refused->message;
  return std::nullopt;
}

// Gives true only when the user agreed and the screen still exists, so a screen closed during the
// question counts as a no.
QCoro::Task<bool> codeMayLeave(AnalysisActions& actions, QPointer<QWidget> from) {
  if (!from) co_return false;
  QCoro::Task<bool> asking = confirmCodeLeavesComputer(from, actions.services().aiSettings);
  const bool confirmed = co_await asking;
  co_return confirmed && from;
}

// The entry's action; its refusal text, if any.
QCoro::Task<std::optional<QString>> performMenuAction(AnalysisMenuServices services, QPointer<QWidget> from, QString mapId,
                                                      std::function<void(QString)> showSheet, QString sheetId,
                                                      QString entryId) {
  AnalysisActions& actions = services.actions;
  const std::optional<MapAnalysisOverview> overview = services.overviews.value(mapId);
  // Nothing is returned both when the action went through and when it was given up on the way, so
  // the caller stays silent in either case.
  if (!overview) co_return std::nullopt;
  if (entryId == analysis_menu::reanalyse || entryId == analysis_menu::reanalyseEverything) {
    QCoro::Task<bool> asking = codeMayLeave(actions, from);
    const bool mayLeave = co_await asking;
    if (!mayLeave) co_return std::nullopt;
    // A sheet is named only if the overview knows a lens for it. For another sheet, or an empty
    // id, the analysis is asked for without one.
    const std::optional<QString> sheet =
        overview->lensBySheet.contains(sheetId) ? std::optional(sheetId) : std::nullopt;
    const bool everything = entryId == analysis_menu::reanalyseEverything;
    QCoro::Task<ActionOutcome> again = actions.analyseAgain(mapId, nullptr, everything, sheet);
    const ActionOutcome outcome = co_await again;
    co_return refusalText(outcome);
  }
  if (entryId == analysis_menu::anotherLens) {
    const QList<AnalysisLens> lenses = lensesWithoutSheet(*overview);
    QCoro::Task<std::optional<AnalysisLens>> picking =
        pickAnotherLens(from, lenses, folderBaseName(overview->latestRun.rootPath));
    const std::optional<AnalysisLens> lens = co_await picking;
    // The picker may have been dismissed, or the screen may have gone while it was open; either
    // ends the action before the question about sending code.
    if (!lens || !from) co_return std::nullopt;
    QCoro::Task<bool> asking = codeMayLeave(actions, from);
    const bool mayLeave = co_await asking;
    if (!mayLeave) co_return std::nullopt;
    QCoro::Task<ActionOutcome> analysing = actions.analyseAnotherLens(mapId, *lens);
    const ActionOutcome outcome = co_await analysing;
    // Switching sheets needs a started analysis, an engine, a callback and a sheet id. If one of
    // them is lacking, the shown sheet stays and a refusal is still reported below.
    if (const auto* started = std::get_if<StartedAnalysis>(&outcome); started && started->engine && showSheet) {
      if (const std::optional<QString> sheet = started->engine->sheetId()) showSheet(*sheet);
    }
    co_return refusalText(outcome);
  }
  if (entryId == analysis_menu::resume) {
    QCoro::Task<bool> asking = codeMayLeave(actions, from);
    const bool mayLeave = co_await asking;
    if (!mayLeave) co_return std::nullopt;
    QCoro::Task<ActionOutcome> carrying = actions.carryOn(mapId, sheetOrNone(sheetId));
    const ActionOutcome outcome = co_await carrying;
    co_return refusalText(outcome);
  }
  if (entryId == analysis_menu::revert) {
    QCoro::Task<std::optional<QString>> reverting = revertFromStatusArea(actions, mapId, sheetId, from);
    std::optional<QString> refusal = co_await reverting;
    co_return refusal;
  }
  // Raising the panel is only a request and has no refusal. An unknown entry id falls through to
  // the same empty result.
  if (entryId == analysis_menu::showPanel) actions.analysisPanelRequests().raise(mapId);
  co_return std::nullopt;
}

// Only direct children are searched, so a host belonging to a nested widget is not picked up by
// mistake.
MessageBarHost& messagesOf(QWidget& screen) {
  if (auto* host = screen.findChild<MessageBarHost*>(QString(), Qt::FindDirectChildrenOnly)) return *host;
  return *new MessageBarHost(&screen);
}

// Runs from the message bar's button, possibly long after the refusal, so it carries everything
// needed to start the entry again.
QCoro::Task<> relocateAndRepeat(AnalysisMenuServices services, QPointer<QWidget> from, QString mapId,
                                std::function<void(QString)> showSheet, QString sheetId, QString entryId) {
  QCoro::Task<std::optional<QString>> relinking = pickAndRelinkFolder(services.actions, mapId);
  const std::optional<QString> refusal = co_await relinking;
  // The relinking has three outcomes: no refusal goes on to repeat the entry, an empty one ends
  // quietly, and one with text is shown.
  if (!from || (refusal && refusal->isEmpty())) co_return;
  if (refusal) {
    showMessageBar(messagesOf(*from), *refusal);
    co_return;
  }
  // Repeating through the public function means its questions are asked again, and a second
  // folder-moved refusal offers the button once more.
  QCoro::Task<> repeating = runAnalysisMenuAction(services, from, mapId, std::move(showSheet), sheetId, entryId);
  co_await repeating;
}

} // namespace

AnalysisMenuState analysisMenuStateOf(const AnalysisMenuServices& services, const QString& mapId, const QString& sheetId) {
  AnalysisMenuState state;
  state.overview = services.overviews.value(mapId);
  // A map without an overview gets no entries, so the summary and the engine need not be looked
  // up.
  if (!state.overview) return state;
  state.summary = services.actions.sheetRunSummaries().value(mapId, sheetOrNone(sheetId));
  const HeldAnalysisEngine* held = services.actions.services().current->engine();
  // Holding an engine of this map is enough; whether its run is still going is not asked here.
  state.engineOfMapHeld = held && held->mapId() == mapId;
  return state;
}

QList<MenuEntry> analysisMenuPopupEntries(const QList<AnalysisMenuEntry>& entries, const QPalette& palette) {
  const QIcon icon = lineIcon(drawSparkle, palette);
  QList<MenuEntry> shown;
  shown.reserve(entries.size());
  // The reason travels beside the description, and all entries share one icon drawn for the
  // palette.
  for (const AnalysisMenuEntry& entry : entries)
    shown.append({entry.id, icon, entry.label, nullptr, entry.description, entry.reason});
  return shown;
}

QCoro::Task<> runAnalysisMenuAction(AnalysisMenuServices services, QWidget* from, QString mapId,
                                    std::function<void(QString sheetId)> showSheet, QString sheetId, QString entryId) {
  // Wrapped before the first wait, since a raw pointer could not tell afterwards that the widget
  // was destroyed.
  QPointer<QWidget> screen = from;
  QCoro::Task<std::optional<QString>> running = performMenuAction(services, screen, mapId, showSheet, sheetId, entryId);
  const std::optional<QString> refusal = co_await running;
  if (!screen || !refusal || refusal->isEmpty()) co_return;
  if (!isFolderMovedMessage(*refusal)) {
    showMessageBar(messagesOf(*screen), *refusal);
    co_return;
  }
  // The callback owns copies of its arguments because this coroutine has ended by the time the
  // button is pressed. `services` holds references, so the objects behind them must still exist
  // then.
  showMessageBar(messagesOf(*screen), *refusal, std::nullopt, kRelocateLabel,
                 [services, screen, mapId, showSheet, sheetId, entryId] {
                   fireAndForget(relocateAndRepeat(services, screen, mapId, showSheet, sheetId, entryId));
                 });
}

} // namespace corvane
