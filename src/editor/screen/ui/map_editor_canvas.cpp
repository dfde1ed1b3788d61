#include "editor/screen/ui/map_editor_canvas.h"

#include "app/frame/message_bar.h"
#include "app/log/log.h"
#include "app/log/log_fields.h"
#include "editor/actions/editor_clipboard.h"
#include "editor/actions/node_edit_context.h"
#include "editor/actions/ui/clipboard_chip.h"
#include "editor/screen/branch_colours.h"
#include "editor/screen/sheet_measurers.h"
#include "model/commands/toggle_collapse_command.h"
#include "model/commands/undo_histories.h"
#include "storage/store/app_database.h"
#include "view/canvas/canvas_theme.h"
#include "view/ui/canvas/map_canvas.h"

#include <QEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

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
  canvas_ = new MapCanvas({viewStore_.get(), drops_.get(), services_.urlLauncher, nullptr}, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(canvas_);
  canvas_->installEventFilter(this);
  canvas_->setBaseFont(font());
  applyTheme();

  connect(&services_.clipboard, &EditorClipboard::changed, this, &MapEditorCanvas::followClipboard);
  connect(canvas_, &MapCanvas::expandRequested, this, &MapEditorCanvas::toggleCollapse);
  connect(canvas_, &MapCanvas::messageRequested, this, &MapEditorCanvas::showMessage);
  connect(canvas_, &MapCanvas::undoRequested, this, [this] { undoMapEdit(services_.histories, document_.id); });
  connect(canvas_, &MapCanvas::redoRequested, this, [this] {
    UndoHistory& history = services_.histories.history(document_.id);
    if (history.canRedo()) history.redo();
  });
  show(document_);
  auto* chip = new ClipboardChip(services_.clipboard, true);
  canvas_->setOverlay(CanvasOverlay::clipboardBanner, chip);
  followClipboard();
}

MapEditorCanvas::~MapEditorCanvas() {
  // The canvas refers to the drop handler and the view store: it goes first.
  delete canvas_;
}

void MapEditorCanvas::setDocument(const MapDocument& document) {
  if (canvas_->drag().active() || menuOpen_) {
    pending_ = document;
    return;
  }
  show(document);
}

void MapEditorCanvas::show(const MapDocument& document) {
  pending_.reset();
  const bool reload = document.id == document_.id;
  document_ = document;
  if (reload && pasteMovePending_) {
    // The moved branch is in this document: the cut on the clipboard has done its work.
    pasteMovePending_ = false;
    clipboardClearPending_ = true;
    QTimer::singleShot(0, this, [this] {
      clipboardClearPending_ = false;
      if (isVisible()) services_.clipboard.clearHeldValue();
    });
  }
  refreshAiContributions();
  const MapSheet& sheet = shownSheet();
  canvas_->setBranchColors(branchColours(document_.nodesOnSheet(sheet.id),
                                         document_.displayOptions.edgeColorConfiguration, sheet.rootNodeId));
  canvas_->setDocument(document_, sheetIndex_);
  followClipboard();
}

void MapEditorCanvas::followClipboard() {
  const auto& held = services_.clipboard.heldValue();
  canvas_->setClipboardHasContent(held.has_value());
  // A branch cut from this sheet is hidden until it is pasted or the clipboard is cleared.
  const bool hidden = held && held->mode == ClipboardMode::cut && held->sourceMapId == document_.id &&
                      held->sourceSheetId == shownSheet().id && !clipboardClearPending_;
  canvas_->setCutBranchRootId(hidden ? std::optional(held->rootNodeId) : std::nullopt);
}

void MapEditorCanvas::refreshAiContributions() {
  QSet<QString> ids;
  try {
    ids = services_.histories.database().nodesWithAiContributions(document_.id);
  } catch (...) {
    // Without the set the nodes go without their AI badge; everything else still works.
    Log::warn(QStringLiteral("[map] could not read the nodes with AI contributions"),
              {ErrorKindLogField(QStringLiteral("err"), std::current_exception())});
  }
  if (aiContributionIds_ == ids) return;
  aiContributionIds_ = ids;
  *measurer_ = NodeMeasurer(font(), ids);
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
  const std::optional<MapNode> node = freshNode(document_, nodeId);
  if (!node) return;
  services_.histories.history(document_.id)
      .push(std::make_shared<ToggleCollapseCommand>(services_.histories.database(), *node));
}

} // namespace corvane
