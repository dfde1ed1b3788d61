/*
 * Shows the library of maps and turns clicks, keys and menu choices into actions on it. Data flows
 * one way: a refresh only invalidates the map list, the sorted list then signals a change, and
 * rebuild picks the page and updates the bars. The selection methods change the shared selection
 * first and then call applySelection, which passes it to the header and the model. Actions that
 * wait for something are started without blocking and hold a QPointer, since the screen may be
 * gone when they resume.
 */
#include "app/home/ui/home_screen.h"

#include "app/frame/message_bar.h"
#include "app/frame/plain_text.h"
#include "app/home/map_list_model.h"
#include "app/home/sorted_map_list.h"
#include "app/home/ui/empty_library_view.h"
#include "app/home/ui/home_actions.h"
#include "app/home/ui/home_dialogs.h"
#include "app/home/ui/library_header.h"
#include "app/home/ui/map_list_view.h"
#include "app/home/ui/template_picker.h"
#include "app/log/fire_and_forget.h"
#include "editor/actions/editor_clipboard.h"
#include "editor/actions/ui/clipboard_chip.h"
#include "storage/store/maps/map_list_provider.h"

#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace corvane {

namespace {

// Where an entry point is not built yet, the screen says so instead of doing nothing.
bool available(HomeScreen& screen, bool present, const QString& what) {
  // Hands the flag back, so a caller can test an entry and report its absence in one condition.
  if (!present) screen.tell(what + QStringLiteral(" is not available yet."));
  return present;
}

QWidget* centredProgress() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("library_loading"));
  auto* column = new QVBoxLayout(page);
  auto* busy = new QProgressBar;
  // An equal minimum and maximum of 0 makes Qt show a moving busy bar without a percentage.
  busy->setRange(0, 0);
  busy->setTextVisible(false);
  busy->setFixedWidth(160);
  column->addWidget(busy, 0, Qt::AlignCenter);
  return page;
}

} // namespace

// The sorted list is built from the dependencies_ member, not from the parameter, which has been
// moved from by then. This relies on dependencies_ being declared before library_. All widgets
// must exist before the closing rebuild, which uses nearly all of them.
HomeScreen::HomeScreen(HomeDependencies dependencies, QWidget* parent)
    : QWidget(parent), dependencies_(std::move(dependencies)),
      library_(std::make_unique<SortedMapList>(dependencies_.mapList, dependencies_.mapSort)) {
  setObjectName(QStringLiteral("home_screen"));
  // Lets the screen itself hold the keyboard focus, so that keyPressEvent can receive Escape.
  setFocusPolicy(Qt::StrongFocus);
  messages_ = new MessageBarHost(this);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  header_ = new QStackedWidget;
  actionBar_ = new LibraryActionBar(dependencies_.desktop);
  selectionBar_ = new MapSelectionBar;
  header_->addWidget(actionBar_);
  header_->addWidget(selectionBar_);
  // A fixed vertical policy keeps the header at its hinted height and leaves the remaining space
  // to the body.
  header_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  column->addWidget(header_);
  auto* divider = new QFrame;
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Plain);
  divider->setForegroundRole(QPalette::Midlight);
  column->addWidget(divider);

  sortRow_ = new QWidget;
  auto* sortLine = new QHBoxLayout(sortRow_);
  sortLine->setContentsMargins(16, 8, 16, 0);
  sortLine->addStretch(1);
  sortControl_ = new MapSortControl;
  sortLine->addWidget(sortControl_);
  column->addWidget(sortRow_);

  body_ = new QStackedWidget;
  loading_ = centredProgress();
  error_ = plainLabel();
  error_->setObjectName(QStringLiteral("library_error"));
  error_->setAlignment(Qt::AlignCenter);
  error_->setWordWrap(true);
  empty_ = new EmptyLibraryView;
  model_ = new MapListModel(dependencies_.services.analysisChips, this);
  // The model is passed as the receiver, and reports last only as long as the receiver lives. That
  // is why the callback may capture the bare model pointer.
  if (const auto& watch = dependencies_.services.watchAnalysisChips)
    watch(model_, [model = model_](const QString& mapId) { model->refreshChips(mapId); });
  listView_ = new MapListView(*model_, dependencies_.desktop);
  for (QWidget* page : {loading_, static_cast<QWidget*>(error_), static_cast<QWidget*>(empty_),
                        static_cast<QWidget*>(listView_)}) {
    body_->addWidget(page);
  }
  column->addWidget(body_, 1);

  // Belongs to no layout: it floats over the body, and placeClipboardChip must position it
  // whenever the size or the clipboard changes.
  clipboardChip_ = new ClipboardChip(dependencies_.clipboard, false, this);

  connect(library_.get(), &SortedMapList::changed, this, &HomeScreen::rebuild);
  connect(&dependencies_.clipboard, &EditorClipboard::changed, this, &HomeScreen::placeClipboardChip);

  connect(actionBar_, &LibraryActionBar::newMapRequested, this, [this] { fireAndForget(createMapFromHome(this)); });
  connect(actionBar_, &LibraryActionBar::importRequested, this, [this] {
    if (available(*this, bool(dependencies_.services.importFromHome), QStringLiteral("Importing maps"))) {
      fireAndForget(dependencies_.services.importFromHome(context()));
    }
  });
  connect(actionBar_, &LibraryActionBar::analyseRequested, this, [this] {
    if (!available(*this, bool(dependencies_.services.openAnalyseProjectDialog), QStringLiteral("Analysing a project"))) return;
    QPointer<HomeScreen> self(this);
    // The lambda captures nothing and takes the pointer as a parameter. Parameters are copied into
    // the coroutine's frame, while captures would live in a temporary lambda that is destroyed
    // before the wait ends.
    fireAndForget([](QPointer<HomeScreen> screen) -> QCoro::Task<> {
      QCoro::Task<> analysing = screen->dependencies().services.openAnalyseProjectDialog(screen);
      co_await analysing;
      if (screen) screen->refreshList();  // the analysis may have created a map
    }(self));
  });
  // Exporting several maps begins by choosing them: this enters selection mode with no map named,
  // and the export itself starts from the selection bar.
  connect(actionBar_, &LibraryActionBar::exportRequested, this, [this] { enterSelection(); });
  connect(actionBar_, &LibraryActionBar::templateRequested, this, &HomeScreen::openTemplatePicker);
  const auto quickStart = [this] {
    if (available(*this, bool(dependencies_.services.openQuickStart), QStringLiteral("The quick-start page"))) {
      dependencies_.services.openQuickStart(this);
    }
  };
  connect(actionBar_, &LibraryActionBar::quickStartRequested, this, quickStart);
  connect(actionBar_, &LibraryActionBar::settingsRequested, this, [this] {
    if (available(*this, bool(dependencies_.services.openSettings), QStringLiteral("Settings"))) {
      dependencies_.services.openSettings(this);
    }
  });
  connect(empty_, &EmptyLibraryView::templateRequested, this, &HomeScreen::openTemplatePicker);
  connect(empty_, &EmptyLibraryView::quickStartRequested, this, quickStart);

  connect(selectionBar_, &MapSelectionBar::cancelRequested, this, &HomeScreen::clearSelection);
  connect(selectionBar_, &MapSelectionBar::selectAllRequested, this, &HomeScreen::selectAll);
  connect(selectionBar_, &MapSelectionBar::deselectAllRequested, this, &HomeScreen::deselectAll);
  connect(selectionBar_, &MapSelectionBar::exportRequested, this, &HomeScreen::exportSelected);

  connect(sortControl_, &MapSortControl::sortChosen, this, [this](MapSort sort) {
    // The new order holds at once; a settings store that cannot keep it only loses it at exit.
    fireAndForget([](MapSortNotifier& notifier, MapSort chosen) -> QCoro::Task<> {
      // Errors end here, so a failed write is not passed on to fireAndForget. The notifier is held
      // by reference and must outlive the write; the screen is not used at all and may close
      // meanwhile.
      try {
        QCoro::Task<> storing = notifier.setSort(chosen);
        co_await storing;
      } catch (...) {
      }
    }(dependencies_.mapSort, sort));
  });

  connect(listView_, &MapListView::rowClicked, this, &HomeScreen::onRowClicked);
  // A long press only starts a selection; while one is active it changes nothing.
  connect(listView_, &MapListView::rowLongPressed, this, [this](int row) {
    if (!selection_.active()) enterSelection(model_->mapAt(row).id);
  });
  connect(listView_, &MapListView::selectionCheckboxTicked, this,
          [this](int row) { enterSelection(model_->mapAt(row).id); });
  connect(listView_, &MapListView::optionChosen, this, &HomeScreen::onOptionChosen);

  // The signals above report later changes only, so the first state has to be shown by hand.
  rebuild();
}

// Defined here because the header only forward-declares SortedMapList, and unique_ptr needs the
// complete type to delete it.
HomeScreen::~HomeScreen() = default;

// Returns before any row has changed; the new list arrives through the sorted list's changed
// signal.
void HomeScreen::refreshList() { dependencies_.mapList.invalidate(); }

void HomeScreen::tell(const QString& message) { showMessageBar(*messages_, message); }

// The values are matched to the struct's fields by position. Both callbacks hold a QPointer, so an
// import or export that outlives the screen can still call them, and they then do nothing.
HomeScreenContext HomeScreen::context() {
  QPointer<HomeScreen> self(this);
  return {QPointer<QWidget>(this), QPointer<MessageBarHost>(messages_),
          [self] {
            if (self) self->refreshList();
          },
          [self] {
            if (self) self->clearSelection();
          }};
}

// Safe to repeat: it derives everything from the current state and keeps none of its own.
void HomeScreen::rebuild() {
  const SortedMapList::State state = library_->state();
  // Counts maps only once the data is there, so the sort row is hidden while loading or after an
  // error too.
  const bool hasMaps = state == SortedMapList::State::data && !library_->maps().isEmpty();
  actionBar_->setHasMaps(hasMaps);
  actionBar_->setCompact(compact());
  sortControl_->setCurrent(library_->sort());
  sortRow_->setVisible(hasMaps);
  switch (state) {
    case SortedMapList::State::loading: body_->setCurrentWidget(loading_); break;
    case SortedMapList::State::error:
      error_->setText(QStringLiteral("Error loading maps: ") + library_->errorText());
      body_->setCurrentWidget(error_);
      break;
    case SortedMapList::State::data:
      // The model is filled only in this state; while loading or after an error it keeps its
      // earlier rows behind another page.
      model_->setMaps(library_->maps(), library_->sort());
      body_->setCurrentWidget(hasMaps ? static_cast<QWidget*>(listView_) : static_cast<QWidget*>(empty_));
      break;
  }
  // Runs after every list change, because whether everything is selected depends on the ids now
  // listed.
  applySelection();
  placeClipboardChip();
}

// The one place that shows the selection, in the header, the counter and the rows. Code that
// changes selection_ must call it afterwards, or the three fall out of step.
void HomeScreen::applySelection() {
  header_->setCurrentWidget(selection_.active() ? static_cast<QWidget*>(selectionBar_) : static_cast<QWidget*>(actionBar_));
  selectionBar_->update(selection_.count(), selection_.allSelected(library_->ids()), compact());
  model_->setSelection(selection_);
}

// On a screen 400 wide and 600 high, a chip that wants 500 by 30 gets min(500, 368) = 368 and sits
// at x = 16, y = 562. One that wants 200 keeps its width and sits at x = 100.
void HomeScreen::placeClipboardChip() {
  // Centred, 16 from the sides at the most, 8 above the bottom; a narrow screen cuts the text.
  const int width = std::min(clipboardChip_->oneLineWidth(), this->width() - 32);
  const int height = clipboardChip_->sizeHint().height();
  clipboardChip_->setGeometry((this->width() - width) / 2, this->height() - 8 - height, width, height);
  // The chip shares the area with its sibling widgets and must be on top of them to be seen.
  clipboardChip_->raise();
}

void HomeScreen::enterSelection(const std::optional<QString>& id) {
  selection_.enterSelection(id);
  // Takes the focus from the button or row that was used, so that Escape reaches keyPressEvent and
  // ends the selection.
  setFocus(Qt::OtherFocusReason);
  applySelection();
}

void HomeScreen::toggleSelection(const QString& id) {
  selection_.toggleSelection(id);
  applySelection();
}

void HomeScreen::selectRange(const QString& clickedId) {
  // The ids are passed in display order, so the range covers the rows as the user sees them under
  // the current sort.
  selection_.selectRange(clickedId, library_->ids());
  applySelection();
}

void HomeScreen::selectAll() {
  selection_.selectAll(library_->ids());
  applySelection();
}

void HomeScreen::deselectAll() {
  selection_.deselectAll();
  applySelection();
}

void HomeScreen::clearSelection() {
  selection_.clearSelection();
  applySelection();
}

// What a click means is decided by rowClickAction from the platform, the selection mode and the
// modifier keys; this method only carries the decision out.
void HomeScreen::onRowClicked(int row, ClickModifiers modifiers) {
  const schema::DbMap& map = model_->mapAt(row);
  switch (rowClickAction(dependencies_.desktop, selection_.active(), modifiers)) {
    case RowClickAction::open: fireAndForget(openMapFromHome(this, map.id, map.title)); break;
    case RowClickAction::toggle: toggleSelection(map.id); break;
    case RowClickAction::rangeSelect: selectRange(map.id); break;
    case RowClickAction::enterSelection: enterSelection(map.id); break;
  }
}

void HomeScreen::onOptionChosen(int row, const QString& value) {
  // Copies the row, so the action's id and title do not depend on the model's storage.
  const schema::DbMap map = model_->mapAt(row);
  const HomeServices& services = dependencies_.services;
  // Rename and delete are built in and need no availability check, unlike export and share, which
  // are supplied from outside. A value that matches none of the four is ignored.
  if (value == QLatin1String("rename")) {
    fireAndForget(renameMapFromHome(this, map));
  } else if (value == QLatin1String("delete")) {
    fireAndForget(deleteMapFromHome(this, map));
  } else if (value == QLatin1String("export")) {
    if (available(*this, bool(services.openExportMapDialog), QStringLiteral("Exporting a map"))) {
      fireAndForget(services.openExportMapDialog(this, map.id, map.title));
    }
  } else if (value == QLatin1String("share")) {
    if (available(*this, bool(services.openShareDialog), QStringLiteral("Sharing a map"))) {
      fireAndForget(services.openShareDialog(this, map.id, map.title));
    }
  }
}

void HomeScreen::exportSelected() {
  if (!available(*this, bool(dependencies_.services.exportSelectedMaps), QStringLiteral("Exporting maps"))) return;
  // Sends the ids in the order of the list on screen, whatever order they were ticked in.
  fireAndForget(dependencies_.services.exportSelectedMaps(context(), selection_.selectedInOrder(library_->ids())));
}

void HomeScreen::openTemplatePicker() {
  // Both pointers are guarded because creating the map involves waiting, and by the time it
  // resumes the picker or the screen may have been deleted.
  QPointer<TemplatePicker> picker = new TemplatePicker(this);
  QPointer<HomeScreen> self(this);
  connect(picker, &TemplatePicker::templateChosen, this, [picker, self](const MapTemplate& mapTemplate) {
    fireAndForget(createMapFromTemplate(picker, self, mapTemplate));
  });
  // finished is emitted on accepting and rejecting alike, so the picker is released either way.
  // Since open does not block, it cannot live on the stack here.
  connect(picker, &QDialog::finished, picker, &QObject::deleteLater);
  picker->open();
}

// A new width can cross the compact limit: 419 is compact, 420 is not. Both bars are told, the
// selection bar through applySelection, and the chip is placed afresh.
void HomeScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  actionBar_->setCompact(compact());
  applySelection();
  placeClipboardChip();
}

void HomeScreen::keyPressEvent(QKeyEvent* event) {
  // Only a plain Escape during a selection is consumed; other keys go to the base class and can
  // travel on to the parent.
  if (selection_.active() && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    clearSelection();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void HomeScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Show events come again each time the user returns to the screen; the flag in the called method
  // lets only the first one count.
  scheduleAutoUpdateCheck();
}

void HomeScreen::scheduleAutoUpdateCheck() {
  if (autoCheckScheduled_) return;
  // Set before the timer fires, so a second show event cannot queue another check. It is never
  // reset: if the screen is hidden when the timer fires, the check is not tried again.
  autoCheckScheduled_ = true;
  // After the first frame, and only while the screen is still shown.
  QTimer::singleShot(0, this, [this] {
    const auto& check = dependencies_.services.runAutomaticUpdateCheck;
    if (check && shown()) fireAndForget(check(this, messages_));
  });
}

} // namespace corvane
