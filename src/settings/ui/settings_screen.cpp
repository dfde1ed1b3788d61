/*
 * Builds the settings page: a bar with Save above one page per SettingsTab, all around a single
 * AiProviderSettingsState that holds the form's fields. Edits to the data directory go into that
 * state, and its changed signal comes back to refresh the field and to swap Save for a busy ring.
 * save() hands the state and this screen to saveProviderSettings, for which the SettingsSaveScreen
 * overrides supply the dialogs, the database move and the way out. Theme and text size do not wait
 * for Save: a choice goes straight to its notifier. Services that are not supplied turn their
 * feature into a no-op or an empty page.
 */
#include "settings/ui/settings_screen.h"

#include "ai/providers/ui/cloud_consent_dialog.h"
#include "app/frame/message_bar.h"
#include "app/frame/plain_text.h"
#include "app/log/fire_and_forget.h"
#include "platform/file_picker.h"
#include "settings/ai/provider_settings_save.h"
#include "settings/data_directory_setting.h"
#include "settings/text_scale_notifier.h"
#include "settings/theme_mode_notifier.h"
#include "settings/ui/ai_settings_tab.h"
#include "settings/ui/settings_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTimer>
#include <QScrollArea>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace corvane {

namespace {

// Must stay in the enum's declaration order: the pages are added in this order, while checkForm()
// and the constructor use int(SettingsTab::ai) as a page index.
constexpr std::array<SettingsTab, 5> kTabs{SettingsTab::ai, SettingsTab::data, SettingsTab::security, SettingsTab::display,
                                           SettingsTab::about};
// Parallel to the Small, Normal, Large and XL segments of buildDisplayTab(): segment 2, Large,
// stands for 1.15. Reordering one list without the other would apply the wrong size.
constexpr std::array<double, 4> kTextSizes{0.85, 1.0, 1.15, 1.3};
// Parallel to the System, Light and Dark segments, whose index is used directly in this array.
constexpr std::array<ThemeMode, 3> kThemes{ThemeMode::system, ThemeMode::light, ThemeMode::dark};

// A tab body: a padded list, 16 on each side, that scrolls when the window is short.
QScrollArea* paddedList(QVBoxLayout*& column, const char* name) {
  // The scroll area is returned without a parent, so the caller must put it into one, here the tab
  // widget. `column` is an output: the layout inside the body, which the scroll area owns.
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QLatin1String(name));
  // Lets the body follow the width of the view; otherwise it would keep its own size and the
  // controls would not stretch with the window.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* body = new QWidget;
  column = new QVBoxLayout(body);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(12);
  scroll->setWidget(body);
  return scroll;
}

} // namespace

// There is no default case, so a compiler that checks switches can point at a tab added to the
// enum but not here. A value outside the enum gives a null string.
QString enumName(SettingsTab tab) {
  switch (tab) {
    case SettingsTab::ai: return QStringLiteral("ai");
    case SettingsTab::data: return QStringLiteral("data");
    case SettingsTab::security: return QStringLiteral("security");
    case SettingsTab::display: return QStringLiteral("display");
    case SettingsTab::about: return QStringLiteral("about");
  }
  return {};
}

QString settingsTabLabel(SettingsTab tab) {
  switch (tab) {
    case SettingsTab::ai: return QStringLiteral("AI");
    case SettingsTab::data: return QStringLiteral("Data");
    case SettingsTab::security: return QStringLiteral("Security");
    case SettingsTab::display: return QStringLiteral("Display");
    case SettingsTab::about: return QStringLiteral("About");
  }
  return {};
}

// The comparison is exact, with no rounding to the nearest size: 1.15 gives 2, while 1.1 gives -1.
int textSizeSegment(double factor) {
  for (int i = 0; i < int(kTextSizes.size()); ++i) {
    if (kTextSizes[i] == factor) return i;
  }
  return -1;
}

// The provider state comes first because the bar and the tabs below read its fields while they are
// being built.
SettingsScreen::SettingsScreen(SettingsScreenServices services, std::optional<SettingsTab> openOn, QWidget* parent,
                               bool testOnOpen)
    : QWidget(parent), services_(std::move(services)) {
  setObjectName(QStringLiteral("settings_screen"));
  // Works on a copy, so services_ keeps what the application passed in while the screen fills in
  // the entries that depend on itself.
  AiProviderSettingsServices provider = services_.aiProvider;
  provider.dataDirectory = services_.dataDirectory;
  provider.preferences = services_.preferences;
  if (services_.defaultDataDirectory) provider.defaultDataDirectory = services_.defaultDataDirectory();
  provider.isTopMost = [this] { return isTopMost(); };
  provider.showMessage = [this](const QString& text, std::chrono::milliseconds shownFor) {
    if (services_.messages) showMessageBar(*services_.messages, text, shownFor);
  };
  aiProvider_ = new AiProviderSettingsState(std::move(provider), this);
  aiProvider_->start(testOnOpen);
  // Connected after start() because showSaving() uses the button and the ring, which do not exist
  // yet; a change signalled from inside start() would otherwise reach null pointers.
  connect(aiProvider_, &AiProviderSettingsState::changed, this, &SettingsScreen::showSaving);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* bar = new QWidget;
  bar->setMinimumHeight(56);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(services_.close ? 8 : 24, 4, 16, 4);
  if (services_.close) {
    auto* back = new QToolButton;
    back->setObjectName(QStringLiteral("settings_back"));
    back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    back->setToolTip(QStringLiteral("Back"));
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, [this] { services_.close(); });
    row->addWidget(back);
    row->addSpacing(8);
  }
  auto* title = new QLabel(QStringLiteral("Settings"));
  title->setObjectName(QStringLiteral("settings_title"));
  QFont titleFont = title->font();
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.35);
  title->setFont(titleFont);
  row->addWidget(title, 1);
  saveButton_ = new QPushButton(QStringLiteral("Save"));
  saveButton_->setObjectName(QStringLiteral("settings-save-button"));
  saveButton_->setMinimumSize(64, 36);
  connect(saveButton_, &QPushButton::clicked, this, [this] { fireAndForget(save()); });
  row->addWidget(saveButton_);
  auto* ring = new QProgressBar;
  // An empty range, 0 to 0, makes QProgressBar show a busy indicator instead of a percentage.
  ring->setRange(0, 0);
  ring->setTextVisible(false);
  ring->setFixedSize(20, 20);
  savingRing_ = new QWidget;
  savingRing_->setObjectName(QStringLiteral("settings_saving"));
  auto* ringRow = new QHBoxLayout(savingRing_);
  ringRow->setContentsMargins(16, 0, 16, 0);
  ringRow->addWidget(ring);
  row->addWidget(savingRing_);
  // Sets the first state without waiting for a change signal. Both widgets already sit in the bar;
  // showing a parentless widget would open it as a window of its own.
  showSaving();
  column->addWidget(bar);

  tabs_ = new QTabWidget;
  tabs_->setObjectName(QStringLiteral("settings_tabs"));
  tabs_->setDocumentMode(true);
  tabs_->tabBar()->setExpanding(false);
  for (SettingsTab tab : kTabs) {
    QWidget* body = nullptr;
    switch (tab) {
      case SettingsTab::ai: body = buildAiTab(); break;
      case SettingsTab::data: body = buildDataTab(); break;
      // An empty widget stands in for a missing panel, so the pages after it keep the index that
      // matches their enum value.
      case SettingsTab::security: body = services_.securityPanel ? services_.securityPanel() : new QWidget; break;
      case SettingsTab::display: body = buildDisplayTab(); break;
      case SettingsTab::about: body = services_.aboutTab ? services_.aboutTab() : new QWidget; break;
    }
    tabs_->addTab(body, settingsTabLabel(tab));
  }
  // Without a requested tab, or with one that is not in kTabs, the first page opens. A request for
  // display is found at position 3 and opens index 3.
  const auto* requested = openOn ? std::find(kTabs.begin(), kTabs.end(), *openOn) : kTabs.end();
  tabs_->setCurrentIndex(requested == kTabs.end() ? 0 : int(requested - kTabs.begin()));
  column->addWidget(tabs_, 1);
  // The test wins over `openOn`, since its card is on the AI tab. Scrolling has to wait for
  // showEvent(): positions are not settled while the widgets are still being built.
  if (testOnOpen) {
    tabs_->setCurrentIndex(int(SettingsTab::ai));
    scrollToTestOnShow_ = true;
  }
}

void SettingsScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Takes the flag and clears it in one step, so hiding the screen and showing it again does not
  // scroll a second time.
  if (!std::exchange(scrollToTestOnShow_, false)) return;
  // After the first frame, once the test has started and the card has its place in the tab.
  QTimer::singleShot(0, this, &SettingsScreen::scrollToConnectionTest);
}

void SettingsScreen::scrollToConnectionTest() {
  // The card is looked up by object name, so a change of that name would silently turn the
  // scrolling off. Without a card the tab stays where it is.
  auto* card = aiBody_->findChild<QWidget*>(QStringLiteral("diagnostics-card"));
  if (!card) return;
  // The test has just started and shown the card: place it before measuring.
  aiBody_->widget()->layout()->activate();
  QScrollBar* bar = aiBody_->verticalScrollBar();
  // The card's top a third of the way down the view, so the test's rows show below it.
  const int top = card->mapTo(aiBody_->widget(), QPoint(0, 0)).y();
  // With the card's top at 900 and a view 600 high, the target is 900 - 210 = 690. A card at 100
  // would give -110, which the clamp raises to the bar's minimum.
  const int target = std::clamp(top - int(aiBody_->viewport()->height() * 0.35), bar->minimum(), bar->maximum());
  // Has no start value, so it runs from wherever the bar stands. The bar is its parent, so it also
  // goes away if the screen is destroyed during the 200 ms.
  auto* scrolling = new QPropertyAnimation(bar, "value", bar);
  scrolling->setDuration(200);
  scrolling->setEasingCurve(QEasingCurve::InOutCubic);
  scrolling->setEndValue(target);
  scrolling->start(QAbstractAnimation::DeleteWhenStopped);
}

QWidget* SettingsScreen::buildAiTab() {
  QVBoxLayout* column = nullptr;
  auto* body = paddedList(column, "settings_ai_tab");
  // Kept for scrollToConnectionTest(), which needs both the viewport and the scroll bar around the
  // tab's content.
  aiBody_ = body;
  aiTab_ = new AiSettingsTab(*aiProvider_, *this,
                             {services_.messages, services_.tokenUsage, services_.urlLauncher,
                              services_.embeddingProgress, bool(services_.showDownloadsSheet)});
  column->addWidget(aiTab_);
  if (services_.articleDataSection) {
    column->addSpacing(12);
    column->addWidget(services_.articleDataSection());
  }
  column->addStretch(1);
  return body;
}

QWidget* SettingsScreen::buildDataTab() {
  QVBoxLayout* column = nullptr;
  auto* body = paddedList(column, "settings_data_tab");
  column->addWidget(new SettingsSectionHeading(QStringLiteral("Database location")));
  auto* row = new QHBoxLayout;
  auto* caption = plainLabel(QStringLiteral("Data directory"));
  column->addWidget(caption);
  dataField_ = new QLineEdit;
  dataField_->setObjectName(QStringLiteral("settings_data_directory"));
  dataField_->setAccessibleName(QStringLiteral("Data directory"));
  // Filled before the signal is connected, so showing the stored directory does not count as an
  // edit by the user.
  dataField_->setText(aiProvider_->fields().dataDirectory);
  connect(dataField_, &QLineEdit::textChanged, aiProvider_, &AiProviderSettingsState::setDataDirectory);
  // Typing goes to the state and its change signal returns here. The comparison ends that round
  // trip: setting the same text again would throw the cursor to the end while the user types.
  connect(aiProvider_, &AiProviderSettingsState::changed, dataField_, [this] {
    if (dataField_->text() != aiProvider_->fields().dataDirectory) dataField_->setText(aiProvider_->fields().dataDirectory);
  });
  if (services_.defaultDataDirectory) {
    dataField_->setPlaceholderText(QStringLiteral("Default: ") + services_.defaultDataDirectory());
  }
  row->addWidget(dataField_, 1);
  auto* choose = new QToolButton;
  choose->setObjectName(QStringLiteral("settings_choose_directory"));
  choose->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  choose->setToolTip(QStringLiteral("Choose directory"));
  connect(choose, &QToolButton::clicked, this, [this] {
    // The coroutine receives the screen and the picker as parameters, which are copied into its
    // frame; captures would be gone with the lambda once it suspends. The QPointer covers a screen
    // closed while the folder picker is open, and a result without a folder changes nothing.
    fireAndForget([](QPointer<SettingsScreen> self, FilePicker* picker) -> QCoro::Task<> {
      if (!picker) co_return;
      auto choosing = picker->folder(QString(), QString());
      const auto folder = co_await std::move(choosing);
      if (self && folder) self->aiProvider_->setDataDirectory(*folder);
    }(this, services_.filePicker));
  });
  row->addWidget(choose);
  column->addLayout(row);
  auto* reset = new QPushButton(QStringLiteral("Reset to default"));
  reset->setObjectName(QStringLiteral("settings_reset_directory"));
  // An empty directory stands for the default. It is set on the state rather than on the field,
  // which picks it up through the change signal and then shows its placeholder.
  connect(reset, &QPushButton::clicked, aiProvider_, [this] { aiProvider_->setDataDirectory(QString()); });
  column->addWidget(reset, 0, Qt::AlignLeft);
  column->addWidget(new NoteCard(QStringLiteral("Change takes effect after restarting the app")));
  column->addStretch(1);
  return body;
}

QWidget* SettingsScreen::buildDisplayTab() {
  QVBoxLayout* column = nullptr;
  auto* body = paddedList(column, "settings_display_tab");
  column->addWidget(new SettingsSectionHeading(QStringLiteral("Theme")));
  themeChoice_ = new SegmentedChoice({QStringLiteral("System"), QStringLiteral("Light"), QStringLiteral("Dark")}, "theme_");
  if (services_.theme) {
    themeChoice_->setSelected(int(std::find(kThemes.begin(), kThemes.end(), services_.theme->value()) - kThemes.begin()));
    // Keeps the segments right when the theme is changed from somewhere other than this control.
    connect(services_.theme, &ThemeModeNotifier::changed, themeChoice_, [this](ThemeMode mode) {
      themeChoice_->setSelected(int(std::find(kThemes.begin(), kThemes.end(), mode) - kThemes.begin()));
    });
  }
  connect(themeChoice_, &SegmentedChoice::chosen, this, [this](int index) {
    if (services_.theme) fireAndForget(services_.theme->setMode(kThemes[index]));
  });
  column->addWidget(themeChoice_);

  column->addWidget(new SettingsSectionHeading(QStringLiteral("Text size")));
  textSizeChoice_ = new SegmentedChoice(
      {QStringLiteral("Small"), QStringLiteral("Normal"), QStringLiteral("Large"), QStringLiteral("XL")}, "text_size_");
  if (services_.textScale) {
    // A stored scale that is none of the offered sizes arrives as -1, not as the closest segment.
    textSizeChoice_->setSelected(textSizeSegment(services_.textScale->value()));
    connect(services_.textScale, &TextScaleNotifier::changed, textSizeChoice_,
            [this](double factor) { textSizeChoice_->setSelected(textSizeSegment(factor)); });
  }
  connect(textSizeChoice_, &SegmentedChoice::chosen, this, [this](int index) {
    if (services_.textScale) fireAndForget(services_.textScale->setScale(kTextSizes[index]));
  });
  column->addWidget(textSizeChoice_);
  column->addWidget(new NoteCard(QStringLiteral("Affects all text in the app except the map canvas")));
  column->addStretch(1);
  return body;
}

SettingsScreen::~SettingsScreen() {
  // A save still waiting on a dialog must find the section closed, not this screen half gone.
  aiProvider_->close();
}

// Shows either the button or the ring, never both; with the button hidden, a second click cannot
// start another save while one is running.
void SettingsScreen::showSaving() {
  const bool saving = aiProvider_->fields().saving;
  saveButton_->setVisible(!saving);
  savingRing_->setVisible(saving);
}

QCoro::Task<> SettingsScreen::save() {
  QCoro::Task<> saving = saveProviderSettings(aiProvider_, this);
  co_await saving;
}

// Only the page the user sees acts: a screen pushed over it (the move screen) has the say.
bool SettingsScreen::isTopMost() const { return isVisible(); }

// Save can be pressed from any tab, so a failed check brings the AI tab forward, where the fields
// that failed are.
bool SettingsScreen::checkForm() {
  if (aiTab_->checkForm()) return true;
  tabs_->setCurrentIndex(int(SettingsTab::ai));
  return false;
}

QCoro::Task<bool> SettingsScreen::askCloudConsent(ProviderPreset preset) {
  QCoro::Task<bool> asking = showCloudConsentDialog(this, std::move(preset));
  co_return co_await asking;
}

QCoro::Task<> SettingsScreen::showSetupSheet(QString runtimeId, QString baseUrl, QString model) {
  if (!services_.showSetupSheet) co_return;
  QCoro::Task<> sheet = services_.showSetupSheet(this, std::move(runtimeId), std::move(baseUrl), std::move(model));
  co_await sheet;
}

QCoro::Task<> SettingsScreen::showDownloadsSheet(QString baseUrl, QString runtimeId) {
  if (!services_.showDownloadsSheet) co_return;
  QCoro::Task<> sheet = services_.showDownloadsSheet(this, std::move(baseUrl), std::move(runtimeId));
  co_await sheet;
}

QCoro::Task<DatabaseMoveResult> SettingsScreen::moveDatabase(QString from, QString to) {
  // Without a mover the caller gets notMoved, the same kind of answer as from a real move, and
  // needs no separate case.
  if (!services_.moveDatabase) co_return DatabaseMoveResult::notMoved;
  QCoro::Task<DatabaseMoveResult> moving = services_.moveDatabase(std::move(from), std::move(to));
  co_return co_await moving;
}

void SettingsScreen::showMessage(const QString& text) {
  if (services_.messages) showMessageBar(*services_.messages, text);
}

void SettingsScreen::leave() {
  if (services_.close) services_.close();
}

// The callbacks capture a guarded pointer to the message bar host and nothing of this screen, so
// they can be called after it is destroyed.
AfterSaveNotices SettingsScreen::afterSaveNotices() {
  // The application's message bar outlives this screen, which has closed when these are used.
  QPointer<MessageBarHost> messages(services_.messages);
  AfterSaveNotices notices;
  notices.show = [messages](const QString& text, const QString& actionLabel, std::function<void()> action) -> QPointer<QObject> {
    if (!messages) return nullptr;
    showMessageBar(*messages, text, std::nullopt, actionLabel, std::move(action));
    // Returned so that the caller can later pass this very message to `close`.
    return messages->currentBar();
  };
  notices.close = [messages](QObject* message) {
    // Hides the bar only while it still shows the given message; one that has replaced it in the
    // meantime stays.
    if (messages && message && messages->currentBar() == message) messages->hide();
  };
  notices.reopenSettings = services_.reopenToTestConnection;
  return notices;
}

} // namespace corvane
