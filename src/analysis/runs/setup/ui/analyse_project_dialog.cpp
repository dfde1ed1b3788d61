/*
 * Builds the form once and then moves data in a circle: a control's callback calls the state, the
 * state emits `changed`, and `render()` copies the state's view into the widgets. `render()` also
 * runs when the folder field changes, and it compares many values with those given last, so that
 * unchanged pieces are left alone. Showing the dialog starts the state once, and `done()` makes
 * the state leave before the base class finishes. A map to open is stored before the dialog
 * accepts, and `showAnalyseProjectDialog()` hands it to its caller.
 */
#include "analysis/runs/setup/ui/analyse_project_dialog.h"

#include "ai/providers/ui/endpoint_privacy_notice.h"
#include "analysis/runs/setup/ui/analyse_project_dialog_reasons.h"
#include "analysis/runs/setup/ui/analysis_model_row.h"
#include "analysis/runs/setup/ui/confirm_code_leaves_computer.h"
#include "analysis/runs/setup/ui/depth_chooser.h"
#include "analysis/runs/setup/ui/existing_analyses_notice.h"
#include "analysis/runs/setup/ui/folder_scan_summary.h"
#include "analysis/runs/setup/ui/lens_chooser.h"
#include "analysis/runs/setup/ui/map_language_field.h"
#include "analysis/runs/setup/ui/model_provisioning_card.h"
#include "analysis/runs/setup/ui/project_folder_field.h"
#include "analysis/runs/setup/ui/run_estimate_line.h"
#include "analysis/runs/setup/ui/subproject_chooser.h"
#include "analysis/runs/setup/ui/tone_label.h"
#include "app/frame/accessible_alert.h"
#include "app/frame/app_dialog.h"
#include "app/frame/buttons.h"
#include "app/frame/dialog_closed.h"
#include "app/frame/dialog_placement.h"
#include "app/frame/dialog_sizing.h"
#include "app/frame/fading_switch.h"
#include "app/frame/keyed_widget_slot.h"
#include "app/frame/scroll_edge_tracker.h"
#include "app/frame/scroll_edges.h"
#include "app/log/fire_and_forget.h"
#include "settings/ai_settings_source.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>
#include <vector>

namespace corvane {

namespace {

const QString kIntro = QStringLiteral(
    "Reads a project folder and builds a map of it, level by level. You can stop at any time; what is built stays.");
const QString kPrivacy = QStringLiteral(
    "An analysis reads the folder you choose and sends the contents of its files to the same AI server as the rest of "
    "the AI features. Nothing else about the folder is kept except its path and the map you get.");

QLabel* wrappedText(const QString& text, const QString& objectName) { return new ToneLabel(text, objectName); }

// Whatever is neither refused nor found reads as still reading, so a further alternative in
// `FolderSummaryContent` would show as reading until it gets a branch here.
FolderScanSummary::Shown summaryShown(const FolderSummaryContent& content) {
  if (const auto* refused = std::get_if<FolderScanRefused>(&content)) return *refused;
  if (const auto* found = std::get_if<FolderScanData>(&content)) return *found;
  return FolderScanSummary::Reading{};
}

} // namespace

// The order of the steps matters: the actions are put into `services` before the state takes it by
// move, the state exists before `buildForm()` reads its lens, and `changed` is connected only
// after the widgets that `render()` dereferences have been made.
AnalyseProjectDialog::AnalyseProjectDialog(AnalyseProjectDialogServices services, AnalyseProjectDialogOpeners openers,
                                           QWidget* parent)
    : OwnerPlacedDialog(parent), openers_(std::move(openers)), given_(std::make_unique<GivenValues>()) {
  setObjectName(QStringLiteral("analyse_project_dialog"));
  setWindowTitle(QStringLiteral("Analyse a project"));
  setModal(true);

  // What the state shows over the dialog stands in front of this dialog.
  QPointer<AnalyseProjectDialog> self(this);
  if (openers_.downloadModelAndShow) {
    services.downloadModelAndShowAction = [self, show = openers_.downloadModelAndShow](
                                              QString endpoint, QString runtimeId,
                                              std::optional<QString> model) -> QCoro::Task<> {
      // The dialog may be deleted before this action runs; the QPointer then reads null and
      // nothing is opened over a widget that no longer exists.
      if (!self) co_return;
      QCoro::Task<> shown = show(self, std::move(endpoint), std::move(runtimeId), std::move(model));
      co_await shown;
    };
  }
  if (openers_.openAiSettings) {
    services.openAiSettingsAction = [self, open = openers_.openAiSettings]() -> QCoro::Task<> {
      if (!self) co_return;
      QCoro::Task<> shown = open(self);
      co_await shown;
    };
  }
  // A confirmation that came with the services wins over this default. A dialog already gone
  // answers false, so nothing counts as confirmed. The settings are read through the lambda when
  // asked for, not copied here, and a null source gives default settings.
  if (!services.confirmCodeLeavesComputer) {
    services.confirmCodeLeavesComputer = [self, source = services.aiSettings]() -> QCoro::Task<bool> {
      if (!self) co_return false;
      QCoro::Task<bool> asking = confirmCodeLeavesComputer(self, [source] { return source ? source->value() : AiSettings{}; });
      co_return co_await asking;
    };
  }
  // The map is opened by whoever showed the dialog, once it has closed.
  services.openMap = [this](QString mapId, QString title) { openMap(std::move(mapId), std::move(title)); };
  state_ = std::make_unique<AnalyseProjectDialogState>(std::move(services));

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  toggle_ = new ExpandToggleButton(false, [this](bool expanded) {
    chosenExpanded_ = expanded;
    toggle_->setExpanded(expanded);
    setExpanded(expanded);
  });
  DialogTitleBar::Options bar;
  bar.title = windowTitle();
  bar.trailing = {toggle_};
  bar.closeButton = true;
  bar.onClose = [this] { reject(); };
  auto* titleBar = new DialogTitleBar(bar);
  outer->addWidget(titleBar);
  // Found by object name; without such a button the pointer is null, which `renderFrame()` checks
  // for.
  close_ = titleBar->findChild<QToolButton*>(QStringLiteral("dialog_close"));

  scroll_ = new QScrollArea;
  scroll_->setObjectName(QStringLiteral("ca_start_list"));
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  divider_ = new FadingSwitch(dividerLine());
  divider_->setObjectName(QStringLiteral("ca_scroll_divider"));
  divider_->setFaded(true);
  edges_ = new ScrollEdgeNotifier(this);
  new ScrollEdgeTracker(edges_, scroll_);
  connect(edges_, &ScrollEdgeNotifier::changed, divider_, [this](ScrollEdges edges) { divider_->setFaded(edges.atTop); });
  outer->addWidget(divider_);

  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(24, 8, 24, 16);
  column->setSpacing(16);
  setupHolder_ = new QWidget;
  auto* setupColumn = new QVBoxLayout(setupHolder_);
  setupColumn->setContentsMargins(0, 0, 0, 0);
  setupCard_ = std::make_unique<KeyedWidgetSlot>(setupColumn);
  column->addWidget(setupHolder_);
  form_ = buildForm();
  column->addWidget(form_);
  column->addStretch(1);
  scroll_->setWidget(content);
  outer->addWidget(scroll_, 1);

  stop_ = textButton(QStringLiteral("Stop"), QStringLiteral("ca_btn_stop_start"));
  connect(stop_, &QPushButton::clicked, this, [this] { state_->stopStart(); });
  analyse_ = filledButton(dialog_text::analyse, QStringLiteral("ca_btn_analyse"));
  connect(analyse_, &QPushButton::clicked, this, [this] {
    // Both conditions are read at the click, not when the button is made: `start()` needs settings
    // to work with, and the view may have changed since.
    const std::optional<AiSettings>& settings = state_->view().usableSettings;
    if (settings && state_->view().analyseEnabled) fireAndForget(state_->start(*settings));
  });
  actionBar_ = new DialogActionBar({stop_, analyse_});
  outer->addWidget(actionBar_);

  connect(state_.get(), &AnalyseProjectDialogState::changed, this, &AnalyseProjectDialog::render);
  connect(&state_->folderField(), &ProjectFolderFieldState::changed, this, &AnalyseProjectDialog::render);
  // The parent's window receives its own resize events, so the dialog learns of them only through
  // this filter. Without a parent there is no window to follow.
  if (parent) parent->window()->installEventFilter(this);
  // The first values are no change to announce.
  announcing_ = false;
  // `given_` is still empty, so every comparison reports a change and all the pieces get their
  // first values. The same pass records what `announceChanges()` later compares with.
  render();
  announcing_ = true;
}

// Covers a dialog destroyed without passing through `done()`. After `done()`, `edges_->dispose()`
// runs here a second time and has to accept that; the `shown()` test guards `leave()` against the
// same.
AnalyseProjectDialog::~AnalyseProjectDialog() {
  edges_->dispose();
  if (state_->shown()) state_->leave();
}

// Adds the pieces in the order they appear and wires them to the state; adding them to the column
// makes them children of the form, which then owns them. Most values come later from `render()`,
// but the lens chooser needs one at construction.
QWidget* AnalyseProjectDialog::buildForm() {
  auto* form = new QWidget;
  form->setObjectName(QStringLiteral("ca_form"));
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  column->addWidget(wrappedText(kIntro, QStringLiteral("ca_intro")));
  folderField_ = new ProjectFolderField([this] { fireAndForget(state_->folderField().pickFolder()); });
  column->addWidget(folderField_);
  summary_ = new FolderScanSummary;
  column->addWidget(summary_);
  subprojects_ = new SubprojectChooser([this](std::optional<Subproject> choice) { state_->chooseSubproject(std::move(choice)); });
  column->addWidget(subprojects_);
  ExistingAnalysesNotice::Callbacks notice;
  // Wraps an action on the existing map as a callback without arguments. The map is looked up at
  // the click, so the action gets the one the view holds then, not the one from when the form was
  // built; with no map the click does nothing.
  const auto onExisting = [this](auto act) {
    return [this, act] {
      const std::optional<FolderMapEntry>& map = state_->view().existingMap;
      if (map) act(*map);
    };
  };
  notice.open = onExisting([this](const FolderMapEntry& map) { state_->openMap(map); });
  notice.reanalyse = onExisting([this](const FolderMapEntry& map) {
    fireAndForget(state_->runOnExistingMap(map, ExistingMapAction::reanalyse));
  });
  notice.addLens = onExisting([this](const FolderMapEntry& map) {
    fireAndForget(state_->runOnExistingMap(map, ExistingMapAction::addLens));
  });
  notice.separate = [this] { state_->chooseSeparateMap(); };
  existing_ = new ExistingAnalysesNotice(std::move(notice));
  column->addWidget(existing_);
  lenses_ = new LensChooser(state_->view().lens, [this](AnalysisLens lens) { state_->chooseLens(lens); });
  column->addWidget(lenses_);
  depth_ = new DepthChooser([this](AnalysisDepth depth) { state_->chooseDepth(depth); });
  column->addWidget(depth_);
  language_ = new MapLanguageField([this](QString language) { state_->chooseMapLanguage(std::move(language)); });
  column->addWidget(language_);
  modelRow_ = new AnalysisModelRow([this](AnalysisModelAction action) { fireAndForget(state_->provisionModel(action)); });
  column->addWidget(modelRow_);
  // This layout keeps the notice's place between the model row and the estimate, whether or not
  // the slot has a widget in it.
  auto* privacyHolder = new QVBoxLayout;
  privacyHolder->setContentsMargins(0, 0, 0, 0);
  column->addLayout(privacyHolder);
  privacyNotice_ = std::make_unique<KeyedWidgetSlot>(privacyHolder);
  estimate_ = new RunEstimateLine;
  estimate_->setWordWrap(true);
  column->addWidget(estimate_);
  column->addWidget(wrappedText(kPrivacy, QStringLiteral("ca_privacy")));
  reasons_ = new AnalyseProjectDialogReasons;
  column->addWidget(reasons_);
  startProblem_ = new ToneLabel(QString(), QStringLiteral("ca_start_problem"), ToneLabel::Tone::error);
  startProblem_->setWordWrap(true);
  column->addWidget(startProblem_);
  return form;
}

// What each piece was last given: a rebuild of the state updates only the pieces whose values
// changed, so a choice costs little more than the paint it leads to.
struct AnalyseProjectDialog::GivenValues {
  using FolderField = std::tuple<std::optional<QString>, std::optional<RepoFolderProblem>, bool, bool>;
  // Shown, the read it shows, whether it still runs, and what it came to.
  using Summary = std::tuple<bool, int, bool, std::size_t>;
  using Subprojects = std::tuple<bool, std::vector<Subproject>, qint64, std::optional<QString>>;
  // Shown, the lookup it came from, the map, the lens, further maps, starting.
  using Existing = std::tuple<bool, int, QString, QString, AnalysisLens, int, bool>;

  // An empty optional means that the piece has not been given anything yet, which `update()`
  // counts as a change.
  std::optional<FolderField> folderField;
  std::optional<Summary> summary;
  std::optional<Subprojects> subprojects;
  std::optional<Existing> existing;
  std::optional<AnalysisLens> lens;
  // The depth chooser takes both values, so a new lens must reach it even when the depth stays the
  // same.
  std::optional<std::pair<AnalysisLens, AnalysisDepth>> depth;
  std::optional<QString> language;
  std::optional<AnalysisModelRowState> modelRow;

  // Keeps `now` and says whether it differs from what was given before.
  template <typename T>
  static bool update(std::optional<T>& given, T now) {
    // For `language`, the first call finds nothing stored and returns true, a second call with the
    // same text returns false, and a different text replaces it and returns true.
    if (given && *given == now) return false;
    given = std::move(now);
    return true;
  }
};

// Does not know which value changed, so it goes through all of them. Whatever a setter uses must
// be in the compared value, or be represented there by something that changes with it; otherwise
// its change alone would not reach the widget.
void AnalyseProjectDialog::render() {
  const AnalyseProjectDialogView& view = state_->view();
  const AnalyseProjectDialogFields& fields = state_->fields();
  const ProjectFolderFieldState& field = state_->folderField();
  GivenValues& given = *given_;
  if (given.update(given.folderField, {field.folder(), field.problem(), field.picking(), field.pickerFailed()}))
    folderField_->setValues({field.folder(), field.problem(), field.picking(), field.pickerFailed()});

  // The content itself is not compared: the read's number, its running flag and the variant's
  // index stand for it. If read 2 and read 3 both end in the same kind of result, the number still
  // tells them apart.
  if (given.update(given.summary, {view.summaryShown, fields.folderReadCounter, fields.reading, view.summary.index()})) {
    summary_->setVisible(view.summaryShown);
    if (view.summaryShown) summary_->setShown(summaryShown(view.summary));
  }
  const std::optional<QString> chosen = view.subproject ? std::optional<QString>(view.subproject->path) : std::nullopt;
  if (given.update(given.subprojects, {view.subprojectsShown, view.subprojects, qint64(view.wholeFolderSourceFiles), chosen})) {
    subprojects_->setVisible(view.subprojectsShown);
    if (view.subprojectsShown) subprojects_->setValues(view.subprojects, view.wholeFolderSourceFiles, chosen);
  }
  // Both must hold, because the map is dereferenced below. The read's number is in the tuple so
  // that a map found again with the same id and title still refreshes the notice.
  const bool existingShown = view.existingMapShown && view.existingMap;
  const GivenValues::Existing existing{existingShown, fields.folderReadCounter,
                                       existingShown ? view.existingMap->overview.mapId : QString(),
                                       existingShown ? view.existingMap->title : QString(), view.lens, view.furtherMaps,
                                       view.starting};
  if (given.update(given.existing, existing)) {
    existing_->setVisible(existingShown);
    if (existingShown) existing_->setValues(*view.existingMap, view.lens, view.furtherMaps, view.starting);
  }
  if (given.update(given.lens, view.lens)) lenses_->setLens(view.lens);
  if (given.update(given.depth, {view.lens, view.depth})) depth_->setValues(view.lens, view.depth);
  if (given.update(given.language, view.mapLanguage)) language_->setLanguage(view.mapLanguage);
  if (given.update(given.modelRow, view.modelRow)) modelRow_->setState(view.modelRow);

  // A reach whose number is 1 and the label "Local" give "1|Local". The bar is in every shown
  // notice's key, so none can equal the empty key that stands for no notice.
  const QString privacyKey = view.privacyNoticeShown
                                 ? QStringLiteral("%1|%2").arg(int(view.endpointReach)).arg(view.providerLabel)
                                 : QString();
  privacyNotice_->show(privacyKey, [&view] {
    return new EndpointPrivacyNotice(view.endpointReach, view.providerLabel, false,
                                     QStringLiteral("the source code in this folder"));
  });
  estimate_->setVisible(view.estimate.has_value());
  estimate_->setEstimate(RunEstimate{view.estimate.value_or(QString())});
  reasons_->setVisible(view.reasonsShown);
  // Hidden reasons are emptied as well, so nothing from an earlier view stays in the widget.
  reasons_->setValues(view.reasonsShown ? view.blockingReasons : QStringList(), view.reasonsShown ? view.blocker : std::nullopt);
  // An empty text counts as no problem, which avoids showing a blank line.
  const bool problemShown = view.startProblem && !view.startProblem->isEmpty();
  startProblem_->setVisible(problemShown);
  if (startProblem_->text() != view.startProblem.value_or(QString())) startProblem_->setText(view.startProblem.value_or(QString()));

  renderFrame(view);
  // Comes last, so that the widgets already have their new text and visibility when a change is
  // announced.
  announceChanges(view);
}

// Swaps the set-up card and the form by whether a record is held. The form is only hidden, so its
// widgets keep their values for when the record goes.
void AnalyseProjectDialog::renderFrame(const AnalyseProjectDialogView& view) {
  const bool settingUp = view.setupRecord.has_value();
  if (settingUp) {
    const ModelSetupRecord record = *view.setupRecord;
    setupCard_->show(record.endpoint + u'|' + record.runtimeId + u'|' + record.model, [this, record]() -> QWidget* {
      // `openers_.provisioner` is called without a test for an empty function, so it must be set
      // wherever a set-up record can occur. The record is captured by copy and does not refer into
      // the view.
      return new ModelProvisioningCard(openers_.provisioner(record.runtimeId), record.model, record.endpoint,
                                       [this] { fireAndForget(state_->refreshModel()); });
    });
  } else {
    setupCard_->show(QString(), {});
  }
  setupHolder_->setVisible(settingUp);
  form_->setVisible(!settingUp);
  actionBar_->setVisible(view.actionBarShown);
  stop_->setVisible(view.stopShown);
  analyse_->setText(view.analyseLabel);
  analyse_->setEnabled(view.analyseEnabled);
  if (close_) close_->setVisible(view.closeShown);
}

// Each value is stored even when it is not announced. An estimate "A" from the first render is
// kept silently, a later "B" is announced, its removal is stored without a word, and "B" coming
// back is announced again because none lay between.
void AnalyseProjectDialog::announceChanges(const AnalyseProjectDialogView& view) {
  if (view.estimate != shownEstimate_) {
    shownEstimate_ = view.estimate;
    if (view.estimate && announcing_) announceChange(estimate_);
  }
  // The reasons and the blocker are compared as one text: reasons "x" and "y" with blocker "z"
  // give three lines, so a change in any of them announces the whole widget once.
  const QString reasons =
      view.reasonsShown ? view.blockingReasons.join(u'\n') + (view.blocker ? u'\n' + view.blocker->text : QString()) : QString();
  if (reasons != shownReasons_) {
    shownReasons_ = reasons;
    if (!reasons.isEmpty() && announcing_) announceChange(reasons_);
  }
  if (view.startProblem != shownStartProblem_) {
    shownStartProblem_ = view.startProblem;
    if (view.startProblem && !view.startProblem->isEmpty() && announcing_) announceChange(startProblem_);
  }
}

QSize AnalyseProjectDialog::normalSize(QSize area) const {
  return QSize(dialogWidthIn(area, kMostWidth), int(computeDialogHeight(area, 0.9, 440, 960)));
}

void AnalyseProjectDialog::followWindowWidth() {
  if (chosenExpanded_) return;
  // At 599 wide the dialog fills the window; at 600 it does not. The toggle is set along with it
  // so that the button matches what is shown.
  const bool narrow = ownerWindowSize(*this).width() < kExpandedBelow;
  toggle_->setExpanded(narrow);
  setExpanded(narrow);
}

void AnalyseProjectDialog::showEvent(QShowEvent* event) {
  followWindowWidth();
  OwnerPlacedDialog::showEvent(event);
  // A dialog can get more than one show event, for instance after being hidden; `started_` keeps
  // the state from being started again, and a state that has left is not started at all.
  if (!state_->shown() || started_) return;
  started_ = true;
  state_->show();
}

bool AnalyseProjectDialog::eventFilter(QObject* watched, QEvent* event) {
  // The filter may see other objects and events, so only a resize of the parent's window counts,
  // and only while the dialog is visible; `showEvent()` fits the width itself.
  if (event->type() == QEvent::Resize && isVisible() && parentWidget() && watched == parentWidget()->window()) {
    if (chosenExpanded_) {
      setExpanded(*chosenExpanded_);
    } else {
      followWindowWidth();
    }
  }
  return OwnerPlacedDialog::eventFilter(watched, event);
}

void AnalyseProjectDialog::keyPressEvent(QKeyEvent* event) {
  // Escape and the system's back key leave the dialog, except while a runtime set-up runs.
  if ((event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) && !state_->view().dismissable) {
    event->accept();
    return;
  }
  // QDialog turns Escape into a reject by itself but not the back key, so that one is handled
  // here.
  if (event->key() == Qt::Key_Back) {
    reject();
    return;
  }
  OwnerPlacedDialog::keyPressEvent(event);
}

void AnalyseProjectDialog::closeEvent(QCloseEvent* event) {
  // `leaving_` lets through a close that belongs to `done()`. Otherwise, ignoring the event is
  // what keeps the window open.
  if (!leaving_ && !state_->view().dismissable) {
    event->ignore();
    return;
  }
  OwnerPlacedDialog::closeEvent(event);
}

// The title bar's close button, the back key and QDialog's handling of Escape all come through
// here, so this check holds for each of them.
void AnalyseProjectDialog::reject() {
  if (!leaving_ && !state_->view().dismissable) return;
  OwnerPlacedDialog::reject();
}

// `leaving_` is set first, so that the checks in `reject()` and `closeEvent()` no longer refuse.
// The state leaves before the base class reports the dialog as finished, so code reacting to that
// finds it already left.
void AnalyseProjectDialog::done(int result) {
  leaving_ = true;
  edges_->dispose();
  if (state_->shown()) state_->leave();
  OwnerPlacedDialog::done(result);
}

// The map is stored first because `accept()` leads to `done()`, after which the waiting caller may
// read it. This path does not ask whether the dialog is dismissable.
void AnalyseProjectDialog::openMap(QString mapId, QString title) {
  mapToOpen_ = MapToOpen{std::move(mapId), std::move(title)};
  accept();
}

// The result is fetched through the callback while the dialog is at hand, and the dialog pointer
// is not used after the wait. A dialog closed without a map to open gives none.
QCoro::Task<std::optional<MapToOpen>> showAnalyseProjectDialog(QWidget* from, AnalyseProjectDialogServices services,
                                                                AnalyseProjectDialogOpeners openers) {
  auto* dialog = new AnalyseProjectDialog(std::move(services), std::move(openers), from);
  QCoro::Task<std::optional<MapToOpen>> closed = closedDialogResult<std::optional<MapToOpen>>(
      dialog, [](AnalyseProjectDialog& shown) { return shown.mapToOpen(); }, std::nullopt);
  co_return co_await closed;
}

} // namespace corvane
