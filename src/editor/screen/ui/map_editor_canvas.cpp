#include "editor/screen/ui/map_editor_canvas.h"
#include "editor/screen/ui/chat_opener.h"
#include "editor/screen/ui/research_opener.h"

#include <QDialog>
#include <QEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "app/frame/message_bar.h"
#include "app/log/fire_and_forget.h"
#include "app/log/log.h"
#include "app/log/log_fields.h"
#include "articles/search/ui/embedding_progress_panel.h"
#include "editor/actions/editor_clipboard.h"
#include "editor/actions/node_edit_context.h"
#include "editor/actions/paste_offer.h"
#include "editor/actions/ui/clipboard_chip.h"
#include "editor/actions/ui/node_field_actions.h"
#include "editor/actions/ui/structural_node_actions.h"
#include "app/frame/bottom_sheet.h"
#include "editor/editors/ui/node_details_preview.h"
#include "editor/screen/branch_colours.h"
#include "editor/screen/find_in_map_controllers.h"
#include "editor/screen/find_results_on_canvas.h"
#include "editor/screen/sheet_measurers.h"
#include "editor/screen/ui/ai_change_banner.h"
#include "editor/screen/ui/find_in_map_bar.h"
#include "editor/screen/ui/node_action_bar.h"
#include "editor/screen/ui/node_context_menu.h"
#include "model/commands/undo_histories.h"
#include "storage/store/app_database.h"
#include "storage/sql/watched_query.h"
#include "view/canvas/ai_contributions.h"
#include "view/canvas/analysis_marks.h"
#include "view/canvas/canvas_theme.h"
#include "view/canvas/saved_view_keeper.h"
#include "view/ui/canvas/map_canvas.h"

namespace corvane {

namespace {

bool darkPalette(const QPalette& palette) { return palette.color(QPalette::Window).lightness() < 128; }

} // namespace

MapEditorCanvas::MapEditorCanvas(MapEditorServices services, MessageBarHost& messages,
                                 std::unique_ptr<MapViewStateStore> viewStore, const MapDocument& document,
                                 int sheetIndex, QWidget* parent)
    : QWidget(parent),
      services_(std::move(services)),
      messages_(messages),
      viewStore_(std::move(viewStore)),
      document_(document),
      sheetIndex_(sheetIndex),
      measurer_(&services_.measurers.measurer(shownSheet().id)) {
  setObjectName(QStringLiteral("map_editor_canvas"));
  drops_ = std::make_unique<CanvasDropCommands>(services_.histories, document_.id, *measurer_, [this] {
    return CanvasDropCommands::ShownSheet{shownSheet().rootNodeId, shownNodes()};
  });
  canvas_ = new MapCanvas({viewStore_.get(), drops_.get(), services_.urlLauncher, services_.analysis.liveState}, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(canvas_);
  canvas_->installEventFilter(this);
  // The sheet's measurer outlives the page: a sheet shown again is laid out warm.
  canvas_->setMeasurer(measurer_);
  canvas_->setBaseFont(font());
  applyTheme();

  connect(&services_.clipboard, &EditorClipboard::changed, this, &MapEditorCanvas::followClipboard);
  connect(canvas_, &MapCanvas::expandRequested, this, &MapEditorCanvas::toggleCollapse);
  connect(canvas_, &MapCanvas::selectionChanged, this, &MapEditorCanvas::refreshActionBar);
  connect(canvas_, &MapCanvas::contextMenuRequested, this,
          [this](const QString& nodeId, const QPoint& at) { fireAndForget(openContextMenu(nodeId, at)); });
  connect(canvas_, &MapCanvas::renameRequested, this,
          [this](const QString& nodeId) { startAction(QStringLiteral("rename"), nodeId); });
  // The note badge opens the note editor.
  connect(canvas_, &MapCanvas::noteRequested, this,
          [this](const QString& nodeId) { startAction(QStringLiteral("note"), nodeId); });
  connect(canvas_, &MapCanvas::marksRequested, this,
          [this](const QString& nodeId) { startAction(QStringLiteral("analysis_marks"), nodeId); });
  // The AI badge opens the properties panel at the node's AI contributions.
  connect(canvas_, &MapCanvas::aiContributionsRequested, this, [this](const QString& nodeId) {
    const std::optional<MapNode> node = freshNode(document_, nodeId);
    if (node && services_.urlLauncher)
      fireAndForget(showNodePropertiesAction(*this, *node, *services_.urlLauncher, true, researchOpener(),
                                             services_.analysis.evidenceSection));
  });
  if (services_.urlLauncher) new NodeDetailsPreview(*canvas_, *services_.urlLauncher, this);
  connect(canvas_, &MapCanvas::messageRequested, this, &MapEditorCanvas::showMessage);
  connect(canvas_, &MapCanvas::undoRequested, this, [this] { undoMapEdit(services_.histories, document_.id); });
  connect(canvas_, &MapCanvas::redoRequested, this, [this] {
    UndoHistory& history = services_.histories.history(document_.id);
    if (history.canRedo()) history.redo();
  });
  setUpFind();
  aiChangeBanner_ = new AiChangeBanner(
      [this] {
        clearAiChangeMarkers(services_.histories, document_.id);
      },
      [this] { undoMapEdit(services_.histories, document_.id); });
  canvas_->setOverlay(CanvasOverlay::aiChangeBanner, aiChangeBanner_);
  aiMarkersListener_ = services_.histories.aiChangeMarkers().addListener([this](const QString& mapId) {
    if (mapId == document_.id) refreshAiChanges();
  });
  // A listener may be told from inside a step; the banner follows once it returns.
  QPointer<MapEditorCanvas> guard(this);
  historyListener_ = services_.histories.history(document_.id).addListener([guard] {
    if (guard) QTimer::singleShot(0, guard, [guard] { guard->refreshAiChanges(); });
  });
  watchAiContributions();
  show(document_);
  auto* chip = new ClipboardChip(services_.clipboard, true);
  canvas_->setOverlay(CanvasOverlay::clipboardBanner, chip);
  followClipboard();
}

MapEditorCanvas::~MapEditorCanvas() {
  services_.histories.aiChangeMarkers().removeListener(aiMarkersListener_);
  services_.histories.history(document_.id).removeListener(historyListener_);
  aiContributionsWatch_.reset();
  // A view changed within the last moments is not lost with the page.
  if (SavedViewKeeper* keeper = canvas_->savedViewKeeper()) keeper->saveIfPending();
  // The canvas refers to the drop handler and the view store, the bar to the actions: they go first.
  delete actionBar_;
  delete canvas_;
  // Another sheet or map starts with an empty find bar; a search still running stops silently.
  if (find_) services_.find->release(find_->mapId(), find_->sheetId());
}

void MapEditorCanvas::setUpFind() {
  if (!services_.find || !services_.embeddingProgress) return;
  find_ = services_.find->controller(document_.id, shownSheet().id).shared_from_this();
  findBar_ = new FindInMapBar(services_.embeddingProgress);
  canvas_->setOverlay(CanvasOverlay::findBar, findBar_);
  FindInMapController* controller = find_.get();
  connect(findBar_, &FindInMapBar::submitted, controller, &FindInMapController::submit);
  connect(findBar_, &FindInMapBar::clearRequested, controller, &FindInMapController::clear);
  connect(findBar_, &FindInMapBar::previousRequested, controller, &FindInMapController::previous);
  connect(findBar_, &FindInMapBar::nextRequested, controller, &FindInMapController::next);
  connect(findBar_, &FindInMapBar::cancelRequested, controller, &FindInMapController::cancel);
  connect(findBar_, &FindInMapBar::detailsRequested, this, &MapEditorCanvas::showEmbeddingDetails);
  connect(controller, &FindInMapController::stateChanged, this, &MapEditorCanvas::showFindState);
}

void MapEditorCanvas::showEmbeddingDetails() {
  if (!find_) return;
  auto* sheet = new QDialog(window());
  sheet->setObjectName(QStringLiteral("embedding-progress-sheet"));
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(sheet);
  // Cancel indexing is the bar's Cancel: it stops the search of this page's sheet.
  auto* panel = new EmbeddingProgressPanel(*services_.embeddingProgress,
                                           [weak = std::weak_ptr<FindInMapController>(find_)] {
                                             if (const auto controller = weak.lock()) controller->cancel();
                                           });
  layout->addWidget(panel);
  connect(panel, &EmbeddingProgressPanel::closeRequested, sheet, &QDialog::close);
  placeAsBottomSheet(sheet, window(), 0.4);
  sheet->show();
}

void MapEditorCanvas::showFindState() {
  if (!find_) return;
  const auto positioned = [this](const QString& id) { return canvas_->sheetLayout().positions.contains(id); };
  const FindResultsOnCanvas shown = findResultsOnCanvas(find_->state(), positioned);
  findBar_->setState(shown.shown);
  canvas_->setFindResults(shown.matches, shown.current);
  if (shown.writtenBack) {
    // After the frame, and only while this page still shows the sheet.
    QTimer::singleShot(0, this, [this, positioned] { find_->dropUnpositionedResults(positioned); });
  }
}

QList<MapNode> MapEditorCanvas::shownNodes() const {
  // The canvas holds them already, unless it leaves a cut branch out.
  if (std::optional<QList<MapNode>> laidOut = canvas_->wholeSheetNodes()) return *std::move(laidOut);
  return document_.nodesOnSheet(shownSheet().id);
}

NodeEditContext MapEditorCanvas::editContext() {
  NodeEditContext context;
  context.measurer = &measurer();
  context.sheetNodes = shownNodes();
  context.rootNodeId = shownSheet().rootNodeId;
  context.laidOut = canvas_->laidOutSheet();
  return context;
}

void MapEditorCanvas::setDocument(const MapDocument& document, const std::optional<QSet<QString>>& changedNodeIds) {
  if (canvas_->drag().active() || menuOpen_) {
    // Shown later, after any number of other documents: compared in full then.
    pending_ = document;
    return;
  }
  // The names cover what changed since the document handed in before, which a pending one was.
  show(document, pending_ ? std::nullopt : changedNodeIds);
}

void MapEditorCanvas::show(MapDocument document, const std::optional<QSet<QString>>& changedNodeIds) {
  pending_.reset();
  const bool reload = document.id == document_.id;
  document_ = std::move(document);
  if (reload && pasteMovePending_) {
    // The moved branch is in this document: the cut on the clipboard has done its work.
    pasteMovePending_ = false;
    clipboardClearPending_ = true;
    QTimer::singleShot(0, this, [this] {
      clipboardClearPending_ = false;
      if (isVisible()) services_.clipboard.clearHeldValue();
    });
  }
  refreshAiChanges();
  const MapSheet& sheet = shownSheet();
  // Without branch colours there is nothing to colour: the sheet's nodes are not even gathered.
  const QStringList& palette = document_.displayOptions.edgeColorConfiguration;
  canvas_->setBranchColors(palette.isEmpty() ? QHash<QString, QColor>()
                                             : branchColours(document_.nodesOnSheet(sheet.id), palette, sheet.rootNodeId));
  canvas_->setDocument(document_, sheetIndex_, changedNodeIds);
  followClipboard();
  refreshActionBar();
  showFindState();
  if (reload && find_ && !find_->state().query.trimmed().isEmpty()) {
    // The results follow the edited map: the search runs again after the frame.
    QTimer::singleShot(0, this, [this] {
      if (isVisible()) fireAndForget(find_->run(find_->state().query, true));
    });
  }
}

NodeMenuInput MapEditorCanvas::menuInput(const MapNode& node) const {
  NodeMenuInput input;
  input.node = node;
  input.sheetNodes = shownNodes();
  input.isRoot = node.id == shownSheet().rootNodeId;
  input.canPaste = canPasteOnto(services_.clipboard.heldValue(), pasteMovePending_, node, input.sheetNodes,
                                shownSheet().rootNodeId);
  input.staleNodeIds = staleNodeIdsBySheet(input.sheetNodes).value(shownSheet().id);
  if (services_.analysis.extendFromCode)
    input.extendFromCode = extendFromCodeOffer(*services_.analysis.extendFromCode, document_.id, node);
  if (services_.shareBranch) input.gaps.sharing.reset();
  if (!services_.ai) input.gaps.extend = NodeFeatureGaps::aiNotAvailable();
  if (!chatAvailable(services_)) input.gaps.chat = NodeFeatureGaps::aiNotAvailable();
  input.articleDataOn = services_.articleDataOn && services_.articleDataOn();
  if (services_.findPapers) input.gaps.findPapers.reset();
  return input;
}

std::function<void(MapNode)> MapEditorCanvas::researchOpener() {
  if (!services_.ai || !services_.urlLauncher) return {};
  return [this](MapNode node) { fireAndForget(openNodeResearchPanel(services_, *this, std::move(node))); };
}

QCoro::Task<> MapEditorCanvas::openContextMenu(QString nodeId, QPoint globalPos) {
  const std::optional<MapNode> node = freshNode(document_, nodeId);
  if (!node) co_return;
  auto* menu = new NodeContextMenu(menuInput(*node), this);
  QPointer<MapEditorCanvas> guard(this);
  connect(menu, &EntryPopup::opened, this, [this] { setMenuOpen(true); });
  connect(menu, &EntryPopup::closed, this, [this] { setMenuOpen(false); });
  QCoro::Task<std::optional<QString>> running = menu->run(globalPos, actions_);
  co_await running;
  // A popup destroyed without closing must not leave new documents waiting.
  if (guard && menuOpen_) setMenuOpen(false);
}

NodeActionBar* MapEditorCanvas::actionBar() const { return actionBar_; }

void MapEditorCanvas::refreshActionBar() {
  delete actionBar_;
  const auto selected = canvas_->selectedNodeId();
  const std::optional<MapNode> node = selected ? freshNode(document_, *selected) : std::nullopt;
  if (!node) return;
  actionBar_ = new NodeActionBar(menuInput(*node), actions_, canvas_, services_.articleDataOn);
  actionBar_->show();
  actionBar_->raise();
}

void MapEditorCanvas::startAction(const QString& key, const QString& nodeId) {
  fireAndForget(dispatchNodeAction(actions_, key, nodeId));
}

void MapEditorCanvas::followClipboard() {
  refreshActionBar(); // Paste may be offered or not now
  const auto& held = services_.clipboard.heldValue();
  canvas_->setClipboardHasContent(held.has_value());
  // A branch cut from this sheet is hidden until it is pasted or the clipboard is cleared.
  const bool hidden = held && held->mode == ClipboardMode::cut && held->sourceMapId == document_.id &&
                      held->sourceSheetId == shownSheet().id && !clipboardClearPending_;
  canvas_->setCutBranchRootId(hidden ? std::optional(held->rootNodeId) : std::nullopt);
}

void MapEditorCanvas::refreshAiChanges() {
  // The canvas marks the nodes the last AI change touched and shows the banner while there are any.
  const AiChangeMarkers& markers = services_.histories.aiChangeMarkers();
  const QSet<QString> changed = markers.sheetMarks(document_.id, shownSheet().id).nodeIds;
  aiChangeBanner_->setCount(int(changed.size()));
  // Undo would take back whatever is newest: it is offered only while that is the AI change.
  const UndoHistory& history = services_.histories.history(document_.id);
  const EditCommandPtr pending = markers.pendingBatch(document_.id);
  aiChangeBanner_->setUndoOffered(pending && history.canUndo() && history.undoList().last() == pending);
  canvas_->setAiChangedNodeIds(changed);
}

void MapEditorCanvas::watchAiContributions() {
  try {
    aiContributionsWatch_ = watchAiContributionNodeIds(services_.histories.database().connection(), document_.id,
                                                       [this](const QSet<QString>& ids) { showAiContributions(ids); });
  } catch (...) {
    // Without the set the nodes go without their AI badge; everything else still works.
    Log::warn(QStringLiteral("[map] could not read the nodes with AI contributions"),
              {ErrorKindLogField(QStringLiteral("err"), std::current_exception())});
  }
}

void MapEditorCanvas::showAiContributions(const QSet<QString>& ids) {
  if (aiContributionIds_ == ids) return;
  aiContributionIds_ = ids;
  // The sheet's measurer stays warm: a page opened again must not measure the sheet afresh.
  if (measurer_->baseTextStyle() != font())
    *measurer_ = NodeMeasurer(font(), ids);
  else
    measurer_->setBadgeNodeIds(ids);
  canvas_->setAiContributionNodeIds(ids);
}

bool MapEditorCanvas::mayLeave() {
  if (!canvas_->selectedNodeId()) return true;
  canvas_->setSelectedNodeId(std::nullopt);
  return false;
}

void MapEditorCanvas::setMenuOpen(bool open) {
  menuOpen_ = open;
  if (!open) applyPendingWhenIdle();
}

void MapEditorCanvas::applyPendingWhenIdle() {
  if (pending_ && !menuOpen_ && !canvas_->drag().active() && isVisible()) show(*pending_);
}

void MapEditorCanvas::showMessage(const QString& text) {
  if (isVisible()) showMessageBar(messages_, text);
}

void MapEditorCanvas::showActionMessage(const QString& text, const QString& actionLabel, std::function<void()> action) {
  if (isVisible()) showMessageBar(messages_, text, std::nullopt, actionLabel, std::move(action));
}

void MapEditorCanvas::setSelectedNodeId(std::optional<QString> nodeId) { canvas_->setSelectedNodeId(nodeId); }

bool MapEditorCanvas::eventFilter(QObject* watched, QEvent* event) {
  // A drag ends on the release; what arrived meanwhile is laid out after the canvas handled it.
  if (watched == canvas_ && event->type() == QEvent::MouseButtonRelease && pending_)
    QTimer::singleShot(0, this, &MapEditorCanvas::applyPendingWhenIdle);
  return QWidget::eventFilter(watched, event);
}

void MapEditorCanvas::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) applyTheme();
  QWidget::changeEvent(event);
}

void MapEditorCanvas::applyTheme() {
  canvas_->setTheme(darkPalette(palette()) ? CanvasTheme::dark() : CanvasTheme::light());
}

void MapEditorCanvas::toggleCollapse(const QString& nodeId) {
  if (const std::optional<MapNode> node = freshNode(document_, nodeId)) toggleNodeCollapse(*this, *node);
}

} // namespace corvane
