/*
 * Keeps one analysis card below the canvas in step with the map's engine, run summary and stop
 * token. Signals from these sources and from state_ lead to rebuild, which reads the facts again,
 * asks statusAreaShows which card fits and then reuses or replaces the one in card_. The cards get
 * callbacks that come back to the area's resume, revert, relocate, stopAction and dismissPanel.
 * The first three run as coroutines through state_.runAction, whose busy state and message the
 * cards show at the next rebuild.
 */
#include "analysis/runs/ui/analysis_status_area.h"

#include "analysis/engine/run/analysis_run_engine.h"
#include "analysis/engine/run/analysis_session.h"
#include "analysis/runs/actions/analysis_actions.h"
#include "analysis/runs/revert/ui/revert_from_status_area.h"
#include "analysis/runs/setup/ui/analysis_starting_card.h"
#include "analysis/runs/setup/ui/confirm_code_leaves_computer.h"
#include "analysis/runs/ui/analysis_run_panel.h"
#include "analysis/runs/ui/interrupted_run_banner.h"
#include "app/log/fire_and_forget.h"

#include <QVBoxLayout>

#include <utility>

namespace corvane {

namespace {

const QString kStoppedReason = QStringLiteral("stopped");

// Resume: the question before code leaves the computer, then the carry-on; its refusal, if any.
QCoro::Task<std::optional<QString>> resumeRun(AnalysisActions& actions, QPointer<QWidget> over, QString mapId,
                                              std::optional<QString> sheetId) {
  // The ids and the QPointer are taken by value, so they last across the awaits below, and `over`
  // reads null if its widget goes meanwhile. `actions` is a reference and has to outlive the task.
  QCoro::Task<bool> asking = confirmCodeLeavesComputer(over, actions.services().aiSettings);
  const bool confirmed = co_await asking;
  // Declining is not a refusal: it returns no text, just as a successful carry-on does.
  if (!confirmed) co_return std::nullopt;
  QCoro::Task<ActionOutcome> carrying = actions.carryOn(mapId, sheetId);
  const ActionOutcome outcome = co_await carrying;
  if (const ActionRefused* refused = refusalOf(outcome)) co_return refused->message;
  co_return std::nullopt;
}

// The folder's new location, then Resume; nothing chosen keeps the message the area showed.
QCoro::Task<std::optional<QString>> relocateAndResume(AnalysisActions& actions, QPointer<QWidget> over, QString mapId,
                                                      std::optional<QString> sheetId, std::optional<QString> shown) {
  QCoro::Task<std::optional<QString>> relinking = pickAndRelinkFolder(actions, mapId);
  // The result has three readings: an empty text means that no folder was chosen, any other text
  // is a refusal to show, and no value means the folder was relinked and the run can resume.
  const std::optional<QString> refusal = co_await relinking;
  if (refusal && refusal->isEmpty()) co_return shown;
  if (refusal) co_return refusal;
  QCoro::Task<std::optional<QString>> resuming = resumeRun(actions, over, mapId, sheetId);
  std::optional<QString> resumed = co_await resuming;
  co_return resumed;
}

QCoro::Task<std::optional<QString>> revertRunOf(AnalysisActions& actions, QPointer<QWidget> over, QString mapId, QString sheetId) {
  QCoro::Task<std::optional<QString>> reverting = revertFromStatusArea(actions, mapId, sheetId, over);
  std::optional<QString> refusal = co_await reverting;
  co_return refusal;
}

// The view of one run around its card: a new run gets a new view, so its key names the run.
QWidget* runView(const QString& key, QWidget* card) {
  // The layout makes the card a direct child of the view, which is where cardIn looks for it.
  auto* view = new QWidget;
  view->setObjectName(key);
  auto* layout = new QVBoxLayout(view);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(card);
  return view;
}

// Finds the card by its type, so it gives null for an empty area and for a view that holds another
// kind of card; the caller then builds a new one.
template <typename Card>
Card* cardIn(QWidget* view) {
  return view ? view->findChild<Card*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

AnalysisStatusArea::AnalysisStatusArea(AnalysisActions& actions, QString mapId, QString sheetId, QWidget* canvasPage,
                                       QWidget* parent)
    : QWidget(parent), actions_(actions), sheetId_(std::move(sheetId)), state_(actions, std::move(mapId)) {
  setObjectName(QStringLiteral("ca_status_area"));
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  if (canvasPage) column_->addWidget(canvasPage, 1);

  connect(&state_, &AnalysisStatusAreaState::changed, this, &AnalysisStatusArea::rebuild);
  CurrentAnalysis* current = actions_.services().current;
  // The application may have no CurrentAnalysis; the area then shows no run panel, but banners and
  // the starting card still work.
  if (current)
    for (const auto signal : {&CurrentAnalysis::engineTaken, &CurrentAnalysis::engineDropped, &CurrentAnalysis::heldRunStarted,
                              &CurrentAnalysis::heldRunEnded})
      connect(current, signal, this, &AnalysisStatusArea::rebuild);
  // The token, summary and request signals carry a map id, and those of other maps are passed
  // over.
  connect(&actions_.actionStopTokens(), &ActionStopTokens::changed, this, [this](const QString& mapId) {
    if (mapId == state_.mapId()) rebuild();
  });
  connect(&actions_.sheetRunSummaries(), &SheetRunSummaryProvider::changed, this, [this](const QString& mapId) {
    if (mapId == state_.mapId()) rebuild();
  });
  connect(&actions_.analysisPanelRequests(), &AnalysisPanelRequests::changed, this, [this](const QString& mapId) {
    // The request is recorded in the state, since rebuild takes bannerShownAgain from there.
    if (mapId == state_.mapId()) state_.showAgain();
  });
  state_.refreshForMap();
  rebuild();
}

AnalysisStatusArea::~AnalysisStatusArea() {
  // The token is shared and can outlive the area; cutting the link first keeps a late cancel from
  // calling rebuild during teardown.
  disconnect(tokenWatch_);
  // The panel goes first, while the engine it follows may still be there.
  delete card_.data();
}

void AnalysisStatusArea::watchStopToken() {
  const std::shared_ptr<CancelToken> token = actions_.actionStopTokens().token(state_.mapId());
  // The weak pointer gives null both when no token was watched and when the watched one is gone.
  // Two nulls therefore count as unchanged just when no live connection is left to cut.
  if (token == watchedToken_.lock() && (token || !tokenWatch_)) return;
  disconnect(tokenWatch_);
  // Held weakly, so that watching a token does not keep it alive after its action.
  watchedToken_ = token;
  if (token) tokenWatch_ = connect(token.get(), &CancelToken::cancelled, this, &AnalysisStatusArea::rebuild);
}

// Can be called at any time and as often as needed: the facts are collected anew, and a card that
// still fits is updated in place rather than built again.
void AnalysisStatusArea::rebuild() {
  watchStopToken();
  const QString& mapId = state_.mapId();
  const HeldAnalysisEngine* engine = actions_.services().current ? actions_.services().current->engine() : nullptr;
  const std::shared_ptr<CancelToken> token = actions_.actionStopTokens().token(mapId);
  StatusAreaFacts facts;
  facts.mapId = mapId;
  if (engine) facts.heldEngineMapId = engine->mapId();
  facts.summary = actions_.sheetRunSummaries().value(mapId, sheetId_);
  facts.bannerShownAgain = state_.bannerShownAgain();
  facts.dismissedRuns = state_.dismissedRuns();
  // A cancelled token counts as no action, so the starting card goes as soon as Stop is pressed,
  // even if the action is still winding down.
  facts.actionPreparing = token && !token->isCancelled();
  shows_ = statusAreaShows(facts);
  switch (shows_) {
    case StatusAreaShows::runPanel:
      showRunPanel();
      break;
    case StatusAreaShows::banner:
      // The summary has a value here, because statusAreaShows answers banner just after checking
      // it.
      showBanner(*facts.summary);
      break;
    case StatusAreaShows::startingCard:
      showStartingCard();
      break;
    case StatusAreaShows::nothing:
      showCard(nullptr);
      break;
  }
}

void AnalysisStatusArea::showCard(QWidget* card) {
  // Covers an empty area that stays empty too, as both pointers are then null.
  if (card == card_) return;
  if (card_) {
    // Hidden at once because deleteLater waits for the event loop, and the old card would
    // otherwise stand beside the new one until then.
    card_->hide();
    // A card may go from within its own button's click.
    card_->deleteLater();
  }
  card_ = card;
  // Cleared for every new card, so a caller that tracks a run has to set the id after showCard,
  // not before.
  cardRunId_.clear();
  if (card) column_->addWidget(card, 0, Qt::AlignHCenter | Qt::AlignBottom);
}

void AnalysisStatusArea::showRunPanel() {
  // `current` is not null here: runPanel is chosen just when an engine is held, and that engine
  // came from it.
  HeldAnalysisEngine* engine = actions_.services().current->engine();
  auto* panel = cardIn<AnalysisRunPanel>(card_.data());
  // The same run keeps its panel and so its widgets. A new run id gets a new panel, and so does a
  // banner of the same run, since cardIn finds no panel in the banner's view.
  if (!panel || cardRunId_ != engine->runId()) {
    panel = new AnalysisRunPanel;
    showCard(runView(QStringLiteral("ca_panel_") + engine->runId(), panel));
    cardRunId_ = engine->runId();
  }
  // A held engine of another type has no progress to follow; the panel then gets a null notifier.
  auto* runEngine = qobject_cast<AnalysisRunEngine*>(engine);
  // Copied into the callbacks, so a click acts on the sheet of the run that was shown, even if the
  // engine has gone since.
  const std::optional<QString> sheetId = engine->sheetId();
  const std::shared_ptr<CancelToken> token = actions_.actionStopTokens().token(state_.mapId());
  AnalysisRunPanel::Actions actions;
  actions.onClose = [this] { dismissPanel(); };
  // While an action of the area runs, both callbacks stay empty and the panel hides their buttons;
  // Dismiss stays available.
  if (!state_.busy()) {
    actions.onResume = [this, sheetId] { resume(sheetId); };
    actions.onRevert = [this, sheetId] { revert(sheetId); };
  }
  if (token && !token->isCancelled()) actions.onStop = [this] { stopAction(); };
  panel->setInputs(engine, runEngine ? &runEngine->progress() : nullptr, std::move(actions), state_.message());
}

void AnalysisStatusArea::showBanner(const AnalysisRunSummary& summary) {
  auto* banner = cardIn<InterruptedRunBanner>(card_.data());
  if (!banner || cardRunId_ != summary.run.id) {
    banner = new InterruptedRunBanner;
    showCard(runView(QStringLiteral("ca_banner_") + summary.run.id, banner));
    cardRunId_ = summary.run.id;
  }
  const std::optional<QString> sheetId = summary.run.sheetId;
  const std::shared_ptr<CancelToken> token = actions_.actionStopTokens().token(state_.mapId());
  InterruptedRunBanner::Inputs inputs;
  inputs.summary = summary;
  inputs.busy = state_.busy();
  inputs.message = state_.message();
  // Unlike the run panel, the banner gets these callbacks even while busy and disables the buttons
  // by its busy flag.
  inputs.onResume = [this, sheetId] { resume(sheetId); };
  inputs.onRevert = [this, sheetId] { revert(sheetId); };
  // A run without a sheet of its own is recorded under the area's sheet.
  inputs.onKeep = [this, runId = summary.run.id, sheetId] { state_.dismissBanner(runId, sheetId.value_or(sheetId_)); };
  if (isFolderMovedText(state_.message())) inputs.onRelocate = [this, sheetId] { relocate(sheetId); };
  if (token && !token->isCancelled()) inputs.onStop = [this] { stopAction(); };
  banner->setInputs(std::move(inputs));
}

void AnalysisStatusArea::showStartingCard() {
  // This card is added without a run view, as it belongs to no run, so card_ itself can be tested
  // for its type.
  if (qobject_cast<AnalysisStartingCard*>(card_.data())) return;
  showCard(new AnalysisStartingCard([this] { stopAction(); }));
}

std::optional<QString> AnalysisStatusArea::runSheet(const std::optional<QString>& sheetId) const {
  return sheetId ? sheetId : std::optional(sheetId_);
}

void AnalysisStatusArea::resume(std::optional<QString> sheetId) {
  // The lambda returns the task and is no coroutine itself: its captures are copied into
  // resumeRun's parameters, so the task does not need the lambda to live on.
  fireAndForget(state_.runAction([&actions = actions_, over = QPointer<QWidget>(this), mapId = state_.mapId(), sheet = runSheet(sheetId)] {
    return resumeRun(actions, over, mapId, sheet);
  }));
}

void AnalysisStatusArea::revert(std::optional<QString> sheetId) {
  // Passes the window instead of the area, so `over` stays set if the area is destroyed while the
  // window remains.
  fireAndForget(state_.runAction([&actions = actions_, over = QPointer<QWidget>(window()), mapId = state_.mapId(),
                                  sheet = runSheet(sheetId).value_or(sheetId_)] { return revertRunOf(actions, over, mapId, sheet); }));
}

// The message is copied before runAction starts, so relocateAndResume can hand back the text that
// was showing when no folder is chosen.
void AnalysisStatusArea::relocate(std::optional<QString> sheetId) {
  fireAndForget(state_.runAction([&actions = actions_, over = QPointer<QWidget>(this), mapId = state_.mapId(), sheet = runSheet(sheetId),
                                  shown = state_.message()] { return relocateAndResume(actions, over, mapId, sheet, shown); }));
}

void AnalysisStatusArea::stopAction() {
  // The token is looked up at the click, not when the card was built, so with no action left there
  // is simply nothing to cancel.
  if (const std::shared_ptr<CancelToken> token = actions_.actionStopTokens().token(state_.mapId())) token->cancel(kStoppedReason);
  rebuild();
}

void AnalysisStatusArea::dismissPanel() {
  CurrentAnalysis* current = actions_.services().current;
  HeldAnalysisEngine* engine = current ? current->engine() : nullptr;
  if (!engine) return;
  // Both values are copied first, because the engine may be gone after the drop below.
  const QString runId = engine->runId();
  const std::optional<QString> sheetId = engine->sheetId();
  // An engine whose run is still under way stays held; one that has not started or has ended is
  // closed and then dropped.
  if (!engine->started() || engine->ended()) {
    closeAnalysisEngine(engine);
    current->drop(engine);
  }
  // Without this, a run that stopped short would come straight back as a banner once its panel is
  // gone.
  state_.dismissBanner(runId, runSheet(sheetId));
}

} // namespace corvane
