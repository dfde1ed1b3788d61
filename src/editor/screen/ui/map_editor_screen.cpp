/*
 * Keeps the canvas page of one map in step with the map's cached document. Change notices are
 * gathered into one queued refresh, which reads the document and then hands it to the current
 * page, builds a page for another sheet, or puts a message in the body. Edits go the other way:
 * auto-align pushes a command onto the map's history, and the result comes back through the same
 * notices. Nothing is read until start has run from the event loop. The page, its holder and the
 * tab strip are held by QPointer, since they are deleted and rebuilt while the screen lives.
 */
#include "editor/screen/ui/map_editor_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/frame/app_dialog.h"
#include "app/frame/message_bar.h"
#include "app/frame/page_stack.h"
#include "app/frame/plain_text.h"
#include "app/log/app_error.h"
#include "app/log/fire_and_forget.h"
#include "app/log/log.h"
#include "app/log/log_fields.h"
#include "editor/screen/node_menu_input.h"
#include "editor/screen/ui/chat_opener.h"
#include "editor/screen/ui/editor_bar_icons.h"
#include "editor/screen/ui/entry_popup.h"
#include "editor/screen/ui/extend_openers.h"
#include "editor/screen/ui/map_editor_canvas.h"
#include "view/ui/canvas/map_canvas.h"
#include "editor/screen/ui/map_info_dialog.h"
#include "editor/screen/ui/node_action_icons.h"
#include "editor/screen/ui/sheet_tabs.h"
#include "editor/screen/ui/undo_redo_buttons.h"
#include "model/commands/auto_align_layout_command.h"
#include "model/commands/undo_histories.h"
#include "storage/store/app_database.h"
#include "storage/store/maps/map_document_provider.h"

namespace corvane {

namespace {

// Must be called from inside a catch block: the error is taken from std::current_exception, which
// is null outside one.
void warnWithError(const char* message) {
  Log::warn(QString::fromLatin1(message), {ErrorKindLogField(QStringLiteral("err"), std::current_exception())});
}

} // namespace

MapEditorScreen::MapEditorScreen(MapEditorServices services, QString mapId, QString title, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), mapId_(std::move(mapId)), title_(std::move(title)) {
  setObjectName(QStringLiteral("map_editor_screen"));
  messages_ = new MessageBarHost(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(makeAppBar());
  column->addWidget(dividerLine());
  body_ = new QStackedWidget;
  auto* progress = new QProgressBar;
  progress->setObjectName(QStringLiteral("map_editor_loading"));
  progress->setRange(0, 0);
  progress->setTextVisible(false);
  progress->setMaximumWidth(240);
  loading_ = new QWidget;
  auto* loadingLayout = new QVBoxLayout(loading_);
  loadingLayout->addWidget(progress, 0, Qt::AlignCenter);
  stateMessage_ = plainLabel();
  stateMessage_->setObjectName(QStringLiteral("map_editor_message"));
  stateMessage_->setAlignment(Qt::AlignCenter);
  stateMessage_->setWordWrap(true);
  // The first widget added to a QStackedWidget becomes the current one, so the loading bar shows
  // until the first document or message.
  body_->addWidget(loading_);
  body_->addWidget(stateMessage_);
  column->addWidget(body_, 1);

  connect(&services_.histories.documents(), &MapDocumentProvider::changed, this,
          [this](const QString& changedMap, const std::optional<QSet<QString>>& nodeIds) {
            if (changedMap != mapId_) return;
            // Several writes may settle in one go; the screen reads the document once after them.
            const bool named = nodeIds && (!refreshQueued_ || queuedChanges_);
            // The ids add up only while each notice names its nodes: {a} then {b} gives {a, b}. A
            // notice without ids resets the optional, and named then stays false for later notices
            // until the refresh has run, so a following {c} cannot pass for the whole change.
            queuedChanges_ = named ? (refreshQueued_ ? *queuedChanges_ + *nodeIds : *nodeIds) : std::optional<QSet<QString>>();
            if (refreshQueued_) return;
            refreshQueued_ = true;
            QTimer::singleShot(0, this, [this] { refreshIfQueued(); });
          });
  // Runs the queued refresh now instead of leaving it to the timer, so the page has the reloaded
  // document before the commit goes on. The timer later finds refreshQueued_ false and does
  // nothing, unless a newer notice has set it again.
  connect(&services_.histories, &UndoHistories::reloadedBeforeCommit, this, [this](const QString& reloadedMap) {
    if (reloadedMap == mapId_) refreshIfQueued();
  });
  connect(&services_.histories, &UndoHistories::writeFailed, this,
          [this](const QString& failedMap, const QString& text) {
            if (failedMap != mapId_) return;
            // Counted even while the screen is hidden and shows no message, because autoAlign
            // compares the count before and after its push.
            ++writeFailures_;
            if (isVisible()) showMessageBar(*messages_, text);
          });
  // Deferred so that the constructor returns with the loading bar up. With the screen as context,
  // the call is dropped if the screen is deleted first.
  QTimer::singleShot(0, this, &MapEditorScreen::start);
}

MapEditorScreen::~MapEditorScreen() = default;

MapEditorCanvas* MapEditorScreen::canvasPage() const { return page_; }

SheetTabs* MapEditorScreen::sheetTabs() const { return tabs_; }

QWidget* MapEditorScreen::makeAppBar() {
  auto* bar = new QWidget;
  bar->setObjectName(QStringLiteral("map_editor_app_bar"));
  bar->setMinimumHeight(56);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(8, 4, 8, 4);
  row->setSpacing(4);
  back_ = new QToolButton;
  back_->setObjectName(QStringLiteral("map_editor_back"));
  back_->setAutoRaise(true);
  back_->setToolTip(QStringLiteral("Back"));
  back_->setIcon(editorBarIcon(EditorBarIcon::back, palette()));
  connect(back_, &QToolButton::clicked, this, &MapEditorScreen::goBack);
  row->addWidget(back_, 0, Qt::AlignTop);

  auto* heading = new QWidget;
  auto* headingColumn = new QVBoxLayout(heading);
  headingColumn->setContentsMargins(4, 0, 0, 0);
  headingColumn->setSpacing(0);
  titleLabel_ = plainLabel(title_);
  titleLabel_->setObjectName(QStringLiteral("map_editor_title"));
  QFont titleFont = titleLabel_->font();
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
  titleLabel_->setFont(titleFont);
  headingColumn->addWidget(titleLabel_);
  // Both the factory and the widget it returns may be missing; the heading then holds just the
  // title and the tabs.
  if (const auto& chips = services_.analysis.titleChips) {
    if (QWidget* shown = chips(mapId_, heading)) headingColumn->addWidget(shown);
  }
  tabsHolder_ = new QWidget;
  auto* tabsLayout = new QVBoxLayout(tabsHolder_);
  tabsLayout->setContentsMargins(0, 0, 0, 0);
  tabsHolder_->hide();
  headingColumn->addWidget(tabsHolder_);
  row->addWidget(heading, 1);

  auto* autoAlign = commandButton("map_editor_auto_align", QStringLiteral("Auto-align layout"),
                                  nodeActionIcon(NodeActionIcon::tree, palette()));
  connect(autoAlign, &QToolButton::clicked, this, &MapEditorScreen::autoAlign);
  row->addWidget(autoAlign, 0, Qt::AlignTop);
  row->addWidget(new UndoRedoButtons(services_.histories, mapId_), 0, Qt::AlignTop);
  auto* aiMenu = makeAiMenuButton();
  row->addWidget(aiMenu, 0, Qt::AlignTop);
  auto* settings = commandButton("map_editor_settings", QStringLiteral("Settings"),
                                 editorBarIcon(EditorBarIcon::settings, palette()));
  connect(settings, &QToolButton::clicked, this, [this] {
    if (services_.openAiSettings)
      fireAndForget(services_.openAiSettings(this, false));
    else
      showMessageBar(*messages_, QStringLiteral("Settings are not available yet."));
  });
  row->addWidget(settings, 0, Qt::AlignTop);
  auto* info =
      commandButton("map_editor_info", QStringLiteral("Map info"), nodeActionIcon(NodeActionIcon::info, palette()));
  connect(info, &QToolButton::clicked, this, &MapEditorScreen::openMapInfo);
  row->addWidget(info, 0, Qt::AlignTop);
  // Commands that act on the document wait until one is shown.
  documentCommands_ = {autoAlign, aiMenu, info};
  // showDocument enables these and showState disables them again. Back, undo and redo, and
  // settings are not in the list, so they do not depend on a shown document here.
  for (QToolButton* button : documentCommands_) button->setEnabled(false);
  return bar;
}

QToolButton* MapEditorScreen::commandButton(const char* name, const QString& tooltip, const QIcon& icon) {
  auto* button = new QToolButton;
  button->setObjectName(QLatin1String(name));
  button->setAutoRaise(true);
  button->setToolTip(tooltip);
  button->setIcon(icon);
  button->setIconSize(QSize(22, 22));
  return button;
}

QToolButton* MapEditorScreen::makeAiMenuButton() {
  auto* button = commandButton("map_editor_ai_menu", QStringLiteral("Map AI actions"),
                               nodeActionIcon(NodeActionIcon::magicWand, palette()));
  connect(button, &QToolButton::clicked, this, [this, button] { fireAndForget(openAiMenu(button)); });
  return button;
}

// Waits for a choice, then for the chosen action to finish. The screen may be deleted during
// either wait: after the first, self is tested before a member is used, and after the second the
// coroutine ends without touching the screen.
QCoro::Task<> MapEditorScreen::openAiMenu(QToolButton* anchor) {
  const QString reason = services_.ai ? QString() : NodeFeatureGaps::aiNotAvailable();
  auto* popup = new EntryPopup(this);
  popup->setObjectName(QStringLiteral("map_ai_menu"));
  popup->addEntry({QStringLiteral("extend"),
                   nodeActionIcon(NodeActionIcon::magicWand, palette()),
                   QStringLiteral("Extend map with AI"),
                   nullptr,
                   {},
                   reason});
  popup->addEntry({QStringLiteral("chat"),
                   nodeActionIcon(NodeActionIcon::chat, palette()),
                   QStringLiteral("Chat about map with AI"),
                   nullptr,
                   {},
                   chatAvailable(services_) ? QString() : NodeFeatureGaps::aiNotAvailable()});
  // Taken before the menu opens, so an analysis action gets the sheet its entries were built for,
  // even if another sheet is shown by the time of the choice.
  const QString sheetId = canvasPage() ? canvasPage()->shownSheet().id : QString();
  QSet<QString> analysisKeys;
  if (const auto& entriesOf = services_.analysis.menuEntries) {
    const QList<MenuEntry> entries = entriesOf(mapId_, sheetId, palette());
    if (!entries.isEmpty()) popup->addDivider();
    for (const MenuEntry& entry : entries) {
      analysisKeys.insert(entry.key);
      popup->addEntry(entry);
    }
  }
  const QPointer<EntryPopup> shown(popup);
  const QPointer<MapEditorScreen> self(this);
  const QPoint corner = anchor->mapToGlobal(QPoint(0, anchor->height()));
  QCoro::Task<std::optional<QString>> choosing = popup->choose(corner);
  const std::optional<QString> chosen = co_await choosing;
  // The popup is a child of the screen and may have gone with it, so it has a QPointer of its own.
  if (shown) shown->deleteLater();
  if (!self || !chosen) co_return;
  MapEditorCanvas* page = canvasPage();
  if (!page) co_return;
  // Analysis keys are tested first, so an analysis entry that used the key chat or extend would
  // win over the built-in one. Without runMenuAction, a key of its own matches nothing below and
  // the coroutine just ends.
  if (analysisKeys.contains(*chosen) && services_.analysis.runMenuAction) {
    QCoro::Task<> running = services_.analysis.runMenuAction(
        this, mapId_, sheetId, *chosen, [self](QString shown) {
          if (self) self->showSheetWhenThere(shown);
        });
    co_await running;
    co_return;
  }
  if (*chosen == QStringLiteral("chat") && chatAvailable(services_)) {
    QCoro::Task<> chatting = openChatPanel(services_, this, page->document(), std::nullopt, {});
    co_await chatting;
    co_return;
  }
  if (*chosen != QStringLiteral("extend") || !services_.ai) co_return;
  QCoro::Task<> extending = openExtendMapDialog(services_, this, page->document(), page->shownSheet().id);
  co_await extending;
}

// Each of the three database calls has its own try block, so one that fails is logged and the map
// still opens.
void MapEditorScreen::start() {
  services_.histories.documents().invalidate(mapId_);
  try {
    lastViewedSheetId_ = services_.histories.database().lastViewedSheetId(mapId_);
  } catch (...) {
    warnWithError("[map] could not read the last viewed sheet");
  }
  // Set after a failed read as well: refresh returns early while this is false, and the screen
  // would stay on the loading bar.
  lastViewedSheetRead_ = true;
  try {
    services_.histories.database().markMapOpened(mapId_);
  } catch (...) {
    warnWithError("[map] could not mark map opened");
  }
  // Gives nodes without a stored place one, once per opening of the database.
  try {
    services_.histories.database().startMaintenance(font());
  } catch (...) {
    warnWithError("[map] could not start the store maintenance");
  }
  refresh();
}

void MapEditorScreen::refreshIfQueued() {
  if (!refreshQueued_) return;
  // Both queue fields are reset before refresh runs, so a notice that arrives meanwhile queues a
  // new refresh with its own ids instead of being lost.
  refreshQueued_ = false;
  refresh(std::exchange(queuedChanges_, std::nullopt));
}

void MapEditorScreen::refresh(const std::optional<QSet<QString>>& changedNodeIds) {
  // A refresh asked for before start has read the last viewed sheet is dropped, since showDocument
  // would settle the initial sheet without it. Nothing is missed, because start ends with a
  // refresh of its own.
  if (!lastViewedSheetRead_) return;
  MapDocument document;
  try {
    document = services_.histories.documents().document(mapId_);
  } catch (...) {
    showState(QStringLiteral("Error loading map:\n") + errorText(std::current_exception()));
    return;
  }
  if (document.sheets.isEmpty()) {
    showState(QStringLiteral("No sheets in this map"));
    return;
  }
  showDocument(document, changedNodeIds);
}

// Puts a message in place of the page. As the page is dropped, the next readable document gets a
// new one, so the ids of the failed refresh are not needed later. selectedSheetIndex_ is left
// alone, so the same tab position comes back.
void MapEditorScreen::showState(const QString& message) {
  titleLabel_->setText(title_);
  tabsHolder_->hide();
  for (QToolButton* button : documentCommands_) button->setEnabled(false);
  dropPage();
  shownSheetIndex_ = -1;
  stateMessage_->setText(message);
  body_->setCurrentWidget(stateMessage_);
}

// Needs a document with at least one sheet, which refresh has checked; the clamp below has no
// valid range otherwise.
void MapEditorScreen::showDocument(const MapDocument& document, const std::optional<QSet<QString>>& changedNodeIds) {
  // Done for the first document only, so later refreshes keep the tab the user chose. If the last
  // viewed sheet is unknown or no longer in the map, the index stays 0.
  if (!initialSheetApplied_) {
    initialSheetApplied_ = true;
    for (int i = 0; i < document.sheets.size(); ++i) {
      if (document.sheets[i].id == lastViewedSheetId_) selectedSheetIndex_ = i;
    }
  }
  if (pendingSheetId_) {
    for (int i = 0; i < document.sheets.size(); ++i) {
      if (document.sheets[i].id != *pendingSheetId_) continue;
      selectedSheetIndex_ = i;
      pendingSheetId_.reset();
    }
  }
  // selectedSheetIndex_ itself is not clamped: with index 2 selected and a document of two sheets,
  // index becomes 1, and index 2 is shown again once the map has a third sheet.
  const int index = std::clamp(selectedSheetIndex_, 0, int(document.sheets.size()) - 1);
  titleLabel_->setText(document.title);
  for (QToolButton* button : documentCommands_) button->setEnabled(true);
  showTabs(document);
  // The page is kept while the sheet position stays the same, so an ordinary edit does not build
  // the canvas anew.
  if (page_ && index == shownSheetIndex_) {
    // Named changes are known to be there; otherwise the whole document tells whether any are.
    if (changedNodeIds || !(page_->document() == document)) page_->setDocument(document, changedNodeIds);
    return;
  }
  dropPage();
  shownSheetIndex_ = index;
  // If the store cannot be made, the pointer stays null and the page is built with that; a missing
  // saved view does not keep the map from showing.
  std::unique_ptr<MapViewStateStore> viewStore;
  try {
    viewStore = std::make_unique<SqlMapViewStateStore>(services_.histories.database().connection());
  } catch (...) {
    warnWithError("[map] the saved view is not available");
  }
  page_ = new MapEditorCanvas(services_, *messages_, std::move(viewStore), document, index);
  // Layers are kept by map id and sheet id, outside the page, so they outlast dropPage and can
  // serve a page built later for the same sheet.
  KeptEdgeLayers& kept = services_.edgeLayers ? *services_.edgeLayers : ownEdgeLayers_;
  page_->canvas()->keepEdgeLayerIn(kept.of(document.id, document.sheets[index].id));
  pageHolder_ = page_;
  if (const auto& wrap = services_.analysis.statusArea) {
    if (QWidget* area = wrap(mapId_, document.sheets[index].id, page_)) pageHolder_ = area;
  }
  body_->addWidget(pageHolder_);
  body_->setCurrentWidget(pageHolder_);
}

void MapEditorScreen::dropPage() {
  // The page goes first: the status area's parts may refer to what the page shows.
  delete page_;
  // If the page was its own holder, the QPointer turned null when the page was deleted and this
  // deletes nothing. Otherwise the status area goes here.
  delete pageHolder_;
}

// Refreshes at once in case the sheet is already there. If it is not, the id stays set and later
// documents are searched for it.
void MapEditorScreen::showSheetWhenThere(const QString& sheetId) {
  pendingSheetId_ = sheetId;
  refresh();
}

void MapEditorScreen::showTabs(const MapDocument& document) {
  QStringList titles;
  for (const MapSheet& sheet : document.sheets) titles << sheet.title;
  const int index = std::clamp(selectedSheetIndex_, 0, int(document.sheets.size()) - 1);
  // A single sheet gets no strip. Deleting it leaves the QPointer null, so a second sheet added
  // later builds a new one.
  if (titles.size() < 2) {
    delete tabs_;
    tabsHolder_->hide();
    return;
  }
  // With unchanged titles the strip stays and only its selection moves. A rename or an added sheet
  // changes the list and leads to a new strip.
  if (tabs_ && tabs_->titles() == titles) {
    tabs_->setSelectedIndex(index);
    return;
  }
  delete tabs_;
  tabs_ = new SheetTabs(titles, index, [this](int chosen) { selectSheet(chosen); });
  tabsHolder_->layout()->addWidget(tabs_);
  tabsHolder_->show();
}

void MapEditorScreen::selectSheet(int index) {
  selectedSheetIndex_ = index;
  // The tab's own click is still being handled: rebuild the strip after it.
  QTimer::singleShot(0, this, [this] { refresh(); });
}

// Decided at each show rather than in the constructor, because it depends on the stack the screen
// stands in and on its depth at that time.
void MapEditorScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  const PageStack* stack = PageStack::of(this);
  back_->setVisible(stack && stack->depth() > 1);
}

// With a node selected, the first press clears the selection and the next one leaves. Without a
// page, as while loading or after an error, it leaves at once.
void MapEditorScreen::goBack() {
  if (page_ && !page_->mayLeave()) return;
  if (auto* stack = PageStack::of(this)) stack->pop();
}

// Does not touch the canvas itself: the command goes onto the history, and the new layout arrives
// through the document's change notice.
void MapEditorScreen::autoAlign() {
  if (!page_) return;
  UndoHistory& history = services_.histories.history(mapId_);
  const auto command = std::make_shared<AutoAlignLayoutCommand>(services_.histories.database(), page_->measurer(),
                                                                page_->shownNodes(), page_->shownSheet().rootNodeId);
  // The writeFailed handler raises writeFailures_, so a different count after push means the reset
  // was not saved. This relies on the handler running before push returns.
  const int failuresBefore = writeFailures_;
  history.push(command);
  // A reset that could not be saved has said so already and has nothing to undo.
  if (!isVisible() || writeFailures_ != failuresBefore) return;
  // Held weakly, so the message bar does not keep the command alive once the history has dropped
  // it.
  const std::weak_ptr<EditCommand> pushed = command;
  showMessageBar(*messages_, QStringLiteral("Layout reset"), std::nullopt, QStringLiteral("Undo"), [&history, pushed] {
    // Only while the reset is still the newest entry: never undo someone else's edit.
    const auto reset = pushed.lock();
    // canUndo is asked before last(), which needs a non-empty list.
    if (reset && history.canUndo() && history.undoList().last() == reset) history.undo();
  });
}

// open() returns at once, so the dialog lives on the heap; it is deleted when closed, or together
// with the screen, its parent.
void MapEditorScreen::openMapInfo() {
  if (!page_) return;
  auto* dialog = new MapInfoDialog(services_.histories, mapId_, page_->document(), services_.analysis.infoSection, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

} // namespace corvane
