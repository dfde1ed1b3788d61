/*
 * Shows the form for choosing the AI provider, address, key, model and related options, and keeps
 * it in step with AiProviderSettingsState. The constructor builds the widgets and wires user edits
 * to the state; a change of the state calls refresh, which writes the fields back into the
 * widgets. Because of that circle, updates made by code must not look like user edits, hence the
 * choice of signals and the signal blockers. Hints and error lines are worked out anew on refresh,
 * with the connection test as a second source. The error lines also serve as the result of
 * checkForm.
 */
#include "settings/ui/ai_settings_tab.h"

#include "ai/providers/diagnostics/connection_test.h"
#include "ai/providers/reach/endpoint_reach.h"
#include "ai/providers/ui/connection_diagnostics_card.h"
#include "ai/providers/ui/endpoint_privacy_notice.h"
#include "ai/providers/ui/usage_and_cost_panel.h"
#include "app/frame/plain_text.h"
#include "app/log/fire_and_forget.h"
#include "articles/search/ui/embedding_progress_strip.h"
#include "runtimes/byte_size_text.h"
#include "settings/ai/ai_settings_notifier.h"
#include "settings/ai/ai_form_checks.h"
#include "settings/ai/ai_provider_settings_state.h"
#include "settings/ai/local_model_choice.h"
#include "settings/ai/provider_settings_save.h"
#include "settings/ai/settings_save_screen.h"
#include "settings/ui/model_item_delegate.h"
#include "settings/ui/settings_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace corvane {

namespace {

// The providers the picker offers, in catalogue order; custom is reached only by a stored record.
constexpr std::array<const char*, 4> kOffered{"ollama", "lmstudio", "anthropic", "openai"};

bool offered(const QString& id) {
  return std::any_of(kOffered.begin(), kOffered.end(), [&](const char* each) { return id == QLatin1String(each); });
}

// Hands back both the widget and, through column, the layout inside it. The widget has no parent
// until the caller adds it to a layout that belongs to one.
QWidget* block(QVBoxLayout*& column) {
  auto* widget = new QWidget;
  column = new QVBoxLayout(widget);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  return widget;
}

// Starts hidden, which checkForm reads as no error; showMessage brings it out when there is a
// text.
QLabel* messageLine(const char* name, QWidget* parent = nullptr) {
  QLabel* label = plainLabel({}, parent);
  label->setObjectName(QLatin1String(name));
  label->setWordWrap(true);
  label->setVisible(false);
  return label;
}

// Caps the height at a number of text lines: with a line spacing of 16 and 2 lines the label gets
// at most 34 pixels. Longer text is cut off, so raise lines together with the wording.
QLabel* noteUnder(const QString& text, int lines) {
  QLabel* label = plainLabel(text);
  label->setWordWrap(true);
  label->setMaximumHeight(label->fontMetrics().lineSpacing() * lines + 2);
  return label;
}

QLineEdit* field(const char* name, const QString& accessibleName) {
  auto* edit = new QLineEdit;
  edit->setObjectName(QLatin1String(name));
  edit->setAccessibleName(accessibleName);
  return edit;
}

// Visibility follows whether there is a value, not whether the text is empty, because checkForm
// later judges the error lines by their hidden state.
void showMessage(QLabel* label, const std::optional<QString>& text) {
  label->setText(text.value_or(QString()));
  label->setVisible(text.has_value());
}

// setText moves the cursor to the end. Typing reaches the state, whose change brings the same text
// back through refresh, so an equal text has to be left alone or the cursor would jump while
// typing in the middle.
void setTextKeepingCursor(QLineEdit* edit, const QString& text) {
  if (edit->text() != text) edit->setText(text);
}

bool addressShown(const AiProviderSettingsState::Fields& fields) {
  return fields.preset.id == QLatin1String("custom") || isLocalRuntime(fields.preset.id);
}

// A custom provider needs a key only when its checkbox says so. refresh and refreshChecks both ask
// here, so a key field that is not shown cannot hold back a save or a test.
bool keyShown(const AiProviderSettingsState::Fields& fields) {
  return fields.preset.requiresKey || (fields.preset.id == QLatin1String("custom") && fields.customRequiresKey);
}

// The local Ollama address a custom provider is offered as the hint.
const QString kLocalOllama = QStringLiteral("http://127.0.0.1:11434/v1");

} // namespace

// The state and screen are kept as references and must outlive the tab. Widgets are made once here
// and later shown, hidden or refilled, apart from the picker, the privacy notice and the cost
// panel, which get replaced.
AiSettingsTab::AiSettingsTab(AiProviderSettingsState& state, SettingsSaveScreen& screen, AiSettingsTabInputs inputs,
                             QWidget* parent)
    : QWidget(parent), state_(state), screen_(screen), inputs_(inputs) {
  setObjectName(QStringLiteral("ai-settings-list"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);

  column->addWidget(new SettingsSectionHeading(QStringLiteral("Provider")));
  pickerRow_ = new QHBoxLayout;
  pickerRow_->setContentsMargins(0, 0, 0, 0);
  column->addLayout(pickerRow_);
  buildPicker();

  addressBlock_ = new GrowingBlock;
  QVBoxLayout* address = addressBlock_->column();
  address->addWidget(plainLabel(QStringLiteral("Base URL")));
  baseUrlField_ = field("base-url-field", QStringLiteral("Base URL"));
  baseUrlField_->setInputMethodHints(Qt::ImhUrlCharactersOnly);
  // textEdited fires only for the user's own edits, so the setText calls in refresh do not come
  // back to the state. The same holds for the other text fields.
  connect(baseUrlField_, &QLineEdit::textEdited, &state_, &AiProviderSettingsState::setBaseUrl);
  address->addWidget(baseUrlField_);
  baseUrlError_ = messageLine("base-url-error");
  address->addWidget(baseUrlError_);
  address->addWidget(noteUnder(QStringLiteral("OpenAI-compatible endpoint"), 2));
  requiresKey_ = new QCheckBox(QStringLiteral("Requires API key"));
  requiresKey_->setObjectName(QStringLiteral("custom-requires-key"));
  // Unlike textEdited, toggled also fires when code changes the box, which is why refresh blocks
  // signals around setChecked.
  connect(requiresKey_, &QCheckBox::toggled, &state_, &AiProviderSettingsState::setCustomRequiresKey);
  address->addWidget(requiresKey_);
  column->addWidget(addressBlock_);

  // An empty layout that marks the place of the privacy notice, which refreshProviderViews
  // replaces.
  noticeHolder_ = new QVBoxLayout;
  noticeHolder_->setContentsMargins(0, 0, 0, 0);
  column->addLayout(noticeHolder_);
  hostedAddress_ = new QWidget;
  hostedAddress_->setObjectName(QStringLiteral("hosted-address"));
  auto* hostedRow = new QHBoxLayout(hostedAddress_);
  hostedRow->setContentsMargins(0, 0, 0, 0);
  auto* linkIcon = new QLabel;
  linkIcon->setPixmap(QIcon::fromTheme(QStringLiteral("insert-link")).pixmap(16, 16));
  hostedRow->addWidget(linkIcon);
  hostedAddressText_ = plainLabel();
  hostedAddressText_->setObjectName(QStringLiteral("hosted-address-text"));
  hostedAddressText_->setMinimumWidth(0);
  // With the Ignored policy a long address does not widen the tab; refresh shortens the text to
  // fit.
  hostedAddressText_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  hostedRow->addWidget(hostedAddressText_, 1);
  column->addWidget(hostedAddress_);

  keyBlock_ = new GrowingBlock;
  QVBoxLayout* key = keyBlock_->column();
  key->addWidget(plainLabel(QStringLiteral("API key")));
  auto* keyRow = new QHBoxLayout;
  apiKeyField_ = field("api-key-field", QStringLiteral("API key"));
  apiKeyField_->setEchoMode(QLineEdit::Password);
  apiKeyField_->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
  connect(apiKeyField_, &QLineEdit::textEdited, &state_, &AiProviderSettingsState::setApiKey);
  keyRow->addWidget(apiKeyField_, 1);
  showKey_ = new QToolButton;
  showKey_->setObjectName(QStringLiteral("api-key-visibility"));
  showKey_->setAutoRaise(true);
  showKey_->setIcon(QIcon::fromTheme(QStringLiteral("view-visible")));
  // Without an icon theme the button still needs something to press.
  if (showKey_->icon().isNull()) showKey_->setText(QStringLiteral("Show"));
  showKey_->setToolTip(QStringLiteral("Show API key"));
  connect(showKey_, &QToolButton::clicked, this, [this] {
    const bool obscured = apiKeyField_->echoMode() == QLineEdit::Password;
    apiKeyField_->setEchoMode(obscured ? QLineEdit::Normal : QLineEdit::Password);
    showKey_->setToolTip(obscured ? QStringLiteral("Hide API key") : QStringLiteral("Show API key"));
    // The button has a text only when no icon was found; an icon button changes just its tooltip.
    if (!showKey_->text().isEmpty()) showKey_->setText(obscured ? QStringLiteral("Hide") : QStringLiteral("Show"));
  });
  keyRow->addWidget(showKey_);
  key->addLayout(keyRow);
  apiKeyError_ = messageLine("api-key-error");
  key->addWidget(apiKeyError_);
  unreadableKey_ = messageLine("saved-key-unreadable-warning");
  key->addWidget(unreadableKey_);
  // The workspace block sits inside the key block, so it needs both that block and its own
  // condition in refresh to be seen.
  QVBoxLayout* workspace = nullptr;
  workspaceBlock_ = block(workspace);
  workspace->addWidget(plainLabel(QStringLiteral("Workspace ID (optional)")));
  workspaceField_ = field("workspace-id-field", QStringLiteral("Workspace ID (optional)"));
  workspaceField_->setPlaceholderText(QStringLiteral("wrkspc_…"));
  connect(workspaceField_, &QLineEdit::textEdited, &state_, &AiProviderSettingsState::setWorkspaceId);
  workspace->addWidget(workspaceField_);
  workspace->addWidget(noteUnder(QStringLiteral("Only needed if your key is not tied to one workspace. Console → "
                                                "Settings → Workspaces, ID column."),
                                 3));
  key->addWidget(workspaceBlock_);
  column->addWidget(keyBlock_);

  buildModelRow(column);

  modelLoading_ = new QWidget;
  modelLoading_->setObjectName(QStringLiteral("model-loading"));
  auto* loading = new QVBoxLayout(modelLoading_);
  loading->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QProgressBar;
  bar->setRange(0, 0);
  bar->setTextVisible(false);
  bar->setMaximumHeight(4);
  loading->addWidget(bar);
  loading->addWidget(plainLabel(QStringLiteral("Fetching models…")));
  column->addWidget(modelLoading_);
  modelField_ = field("model-field", QStringLiteral("Model"));
  modelField_->setPlaceholderText(QStringLiteral("gpt-4o"));
  connect(modelField_, &QLineEdit::textEdited, &state_, &AiProviderSettingsState::setModelText);
  column->addWidget(modelField_);
  modelListError_ = messageLine("model-list-error");
  column->addWidget(modelListError_);
  modelDropdown_ = new QComboBox;
  modelDropdown_->setObjectName(QStringLiteral("model-dropdown"));
  modelDropdown_->setAccessibleName(QStringLiteral("Model"));
  modelDropdown_->setItemDelegate(new ModelItemDelegate(modelDropdown_));
  // activated reports only a user's choice, so refilling the list in refreshModel does not pick a
  // model.
  connect(modelDropdown_, &QComboBox::activated, this, &AiSettingsTab::onModelActivated);
  column->addWidget(modelDropdown_);
  modelError_ = messageLine("model-error");
  column->addWidget(modelError_);
  modelHint_ = messageLine("model-hint");
  column->addWidget(modelHint_);
  saveHint_ = messageLine("model-save-hint");
  column->addWidget(saveHint_);
  remoteHint_ = messageLine("remote-download-hint");
  column->addWidget(remoteHint_);
  notOffered_ = messageLine("model-not-offered-warning");
  column->addWidget(notOffered_);

  auto* connectionRow = new QHBoxLayout;
  connectionRow->addWidget(new SettingsSectionHeading(QStringLiteral("Connection")), 1);
  testButton_ = new QPushButton(QStringLiteral("Test connection"));
  testButton_->setObjectName(QStringLiteral("test-connection-button"));
  testButton_->setIcon(QIcon::fromTheme(QStringLiteral("network-wired")));
  connect(testButton_, &QPushButton::clicked, this, &AiSettingsTab::testConnection);
  connectionRow->addWidget(testButton_);
  column->addLayout(connectionRow);
  // The test is optional: without it there is no card and refresh keeps the test button disabled.
  if (ConnectionTest* test = state_.services().connectionTest) {
    QPointer<AiSettingsTab> self(this);
    ConnectionDiagnosticsCard::Actions actions;
    actions.retry = [this] { testConnection(); };
    actions.fix = [this] { fireAndForget(prepareSelectedModel(&state_, &screen_)); };
    card_ = new ConnectionDiagnosticsCard(*test, std::move(actions), inputs_.messages);
    column->addWidget(card_);
    connect(test, &ConnectionTest::changed, this, &AiSettingsTab::refresh);
  }
  buildCostAndSize(column);
  buildEmbeddingAndContext(column);

  connect(&state_, &AiProviderSettingsState::changed, this, &AiSettingsTab::refresh);
  // Must stay last, because refresh touches the widgets made above and fills them from the state
  // for the first time.
  refresh();
}

void AiSettingsTab::buildModelRow(QVBoxLayout* column) {
  auto* modelRow = new QHBoxLayout;
  modelRow->addWidget(new SettingsSectionHeading(QStringLiteral("Model")), 1);
  downloads_ = new QWidget;
  auto* downloadsRow = new QHBoxLayout(downloads_);
  downloadsRow->setContentsMargins(0, 0, 0, 0);
  downloadsRow->setSpacing(2);
  auto* openDownloads = new QToolButton;
  openDownloads->setObjectName(QStringLiteral("downloads-open-button"));
  openDownloads->setAutoRaise(true);
  openDownloads->setIcon(ModelItemDelegate::absentIcon());
  openDownloads->setToolTip(QStringLiteral("Downloads"));
  openDownloads->setAccessibleName(QStringLiteral("Downloads"));
  connect(openDownloads, &QToolButton::clicked, this, &AiSettingsTab::openDownloads);
  downloadsRow->addWidget(openDownloads);
  downloadsBadge_ = plainLabel();
  downloadsBadge_->setObjectName(QStringLiteral("downloads-active-badge"));
  downloadsBadge_->setAlignment(Qt::AlignCenter);
  downloadsBadge_->setMinimumWidth(18);
  downloadsBadge_->setStyleSheet(QStringLiteral("QLabel { background: palette(highlight); color: palette(highlighted-text); "
                                                "border-radius: 9px; padding: 0 5px; }"));
  downloadsRow->addWidget(downloadsBadge_);
  modelRow->addWidget(downloads_);
  // A poll is needed because the number of downloads is asked for here, not signalled. The timer
  // is a child of the tab and starts only when refreshDownloads sees a running download.
  downloadsPoll_ = new QTimer(this);
  downloadsPoll_->setInterval(1000);
  connect(downloadsPoll_, &QTimer::timeout, this, &AiSettingsTab::refreshDownloads);

  reloadModels_ = new QToolButton;
  reloadModels_->setObjectName(QStringLiteral("reload-models-button"));
  reloadModels_->setAutoRaise(true);
  reloadModels_->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
  reloadModels_->setToolTip(QStringLiteral("Reload model list"));
  connect(reloadModels_, &QToolButton::clicked, this, [this] { fireAndForget(state_.fetchModels()); });
  modelRow->addWidget(reloadModels_);
  column->addLayout(modelRow);
}

// Decides whether the downloads button belongs here and how many downloads its badge counts. It
// runs on each refresh, on each timer tick and when the downloads sheet is done.
void AiSettingsTab::refreshDownloads() {
  const QString id = state_.fields().preset.id;
  const bool here = downloadsAllowedHere(id, state_.formBaseUrl());
  downloads_->setVisible(here);
  const LocalModelSetup& setup = state_.services().modelSetup;
  // The count comes from an optional callback; without it, or where downloads are not allowed, 0
  // hides the badge and stops the timer.
  const int unfinished = here && setup.unfinishedDownloads ? setup.unfinishedDownloads(id) : 0;
  downloadsBadge_->setText(QString::number(unfinished));
  downloadsBadge_->setVisible(unfinished > 0);
  downloadsBadge_->setToolTip(unfinished == 1 ? QStringLiteral("1 download running")
                                              : QStringLiteral("%1 downloads running").arg(unfinished));
  // Starting an active timer would begin its second anew, so refreshes coming faster than that
  // would keep it from firing.
  if (unfinished > 0 && !downloadsPoll_->isActive()) downloadsPoll_->start();
  if (unfinished == 0) downloadsPoll_->stop();
}

void AiSettingsTab::openDownloads() {
  if (!inputs_.downloadsSheet) {
    screen_.showMessage(QStringLiteral("Model downloads are not available in this version yet."));
    return;
  }
  // The lambda captures nothing: its arguments are copied into the coroutine and last until it
  // ends, while captures would go with the temporary lambda. The QPointer covers a tab destroyed
  // while the sheet is open.
  fireAndForget([](QPointer<AiSettingsTab> self, SettingsSaveScreen* screen, QString baseUrl, QString runtime) -> QCoro::Task<> {
    QCoro::Task<> sheet = screen->showDownloadsSheet(std::move(baseUrl), std::move(runtime));
    co_await sheet;
    // Downloads may have been started in the sheet, and this call is what sets the polling going.
    if (self) self->refreshDownloads();
  }(this, &screen_, state_.formBaseUrl(), state_.fields().preset.id));
}

// costHolder_ stays empty here; refreshProviderViews fills it for hosted providers, and refresh
// hides the whole section for the others.
void AiSettingsTab::buildCostAndSize(QVBoxLayout* column) {
  QVBoxLayout* cost = nullptr;
  costSection_ = block(cost);
  costSection_->setObjectName(QStringLiteral("cost-and-size"));
  cost->addWidget(new SettingsSectionHeading(QStringLiteral("Cost and size")));
  costHolder_ = new QVBoxLayout;
  costHolder_->setContentsMargins(0, 0, 0, 0);
  cost->addLayout(costHolder_);
  redact_ = new QCheckBox(QStringLiteral("Scrub identifiers before sending"));
  redact_->setObjectName(QStringLiteral("redact-before-cloud"));
  connect(redact_, &QCheckBox::toggled, &state_, &AiProviderSettingsState::setRedactBeforeCloud);
  cost->addWidget(redact_);
  cost->addWidget(noteUnder(QStringLiteral("Replaces email addresses, IPs, MAC addresses, GUIDs, file paths and "
                                           "token-shaped strings with placeholders. Defence in depth, not a guarantee "
                                           "— and the model then answers about the placeholder, so a map full of real "
                                           "addresses gets worse replies."),
                            6));
  column->addWidget(costSection_);
}

void AiSettingsTab::buildEmbeddingAndContext(QVBoxLayout* column) {
  column->addWidget(new SettingsSectionHeading(QStringLiteral("Embedding model")));
  if (EmbeddingProgressNotifier* progress = inputs_.embeddingProgress) {
    auto* strip = new EmbeddingProgressStrip(*progress);
    const auto follow = [strip, progress] { strip->setVisible(progress->value().phase != EmbeddingTaskPhase::idle); };
    // The strip is the context of the connection, so the connection ends with it. The direct call
    // that follows sets the first visibility, as the signal only tells of later changes.
    connect(progress, &EmbeddingProgressNotifier::changed, strip, follow);
    follow();
    column->addWidget(strip);
  }
  embeddingModel_ = new QComboBox;
  embeddingModel_->setObjectName(QStringLiteral("embedding-model-dropdown"));
  embeddingModel_->setAccessibleName(QStringLiteral("Embedding model"));
  // The label is only for display; the item data is the name handed to the state and looked up
  // again by refresh.
  embeddingModel_->addItem(QStringLiteral("Local hash 384 (offline, no setup)"), QStringLiteral("local-hash-384"));
  // This build has no runtime for the second model, so it says only that it needs setting up.
  embeddingModel_->addItem(QStringLiteral("all-MiniLM-L6-v2 (requires setup)"), QStringLiteral("all-minilm-l6-v2"));
  connect(embeddingModel_, &QComboBox::activated, this,
          [this](int index) { state_.setEmbeddingModel(embeddingModel_->itemData(index).toString()); });
  column->addWidget(embeddingModel_);
  column->addWidget(new NoteCard(QStringLiteral("Changing embedding model triggers full re-indexing on next semantic search.")));
  recompute_ = new QPushButton(QStringLiteral("Recompute embeddings now"));
  recompute_->setObjectName(QStringLiteral("recompute-embeddings-button"));
  recompute_->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
  connect(recompute_, &QPushButton::clicked, this, [this] { recomputeEmbeddings(&state_, &screen_); });
  column->addWidget(recompute_, 0, Qt::AlignLeft);

  column->addWidget(new SettingsSectionHeading(QStringLiteral("Context")));
  useMapContext_ = new QCheckBox(QStringLiteral("Include map in system prompt"));
  useMapContext_->setObjectName(QStringLiteral("use-map-context"));
  connect(useMapContext_, &QCheckBox::toggled, &state_, &AiProviderSettingsState::setUseMapContext);
  column->addWidget(useMapContext_);
  column->addWidget(noteUnder(QStringLiteral("Sends the current map outline with every request."), 2));
}

// Rebuilds the privacy notice and cost panel only when the provider or the reach of its address
// changes. Typing an address leads to a refresh for each letter, and the widgets should not be
// replaced each time.
void AiSettingsTab::refreshProviderViews() {
  const AiProviderSettingsState::Fields& fields = state_.fields();
  const QString id = fields.preset.id;
  const bool hosted = isHostedProvider(id);
  const QString address = state_.formBaseUrl();
  const EndpointReach reach = classifyEndpoint(address);
  // Provider ollama with a reach numbered 1 gives "ollama|1"; an edited address with the same
  // reach gives the same key, so nothing is rebuilt.
  const QString key = id + u'|' + QString::number(int(reach));
  if (key == providerViewsKey_) return;
  providerViewsKey_ = key;
  delete notice_;
  const QString name = id == QLatin1String("custom") ? QStringLiteral("Ollama") : fields.preset.label;
  notice_ = new EndpointPrivacyNotice(reach, name, hosted);
  noticeHolder_->addWidget(notice_);
  delete costPanel_;
  // Needed because some providers get no new panel: a pointer left at the deleted one would be
  // deleted again next time.
  costPanel_ = nullptr;
  if (hosted && inputs_.usage && inputs_.urlLauncher) {
    costPanel_ = new UsageAndCostPanel(
        fields.preset, fields.cloudPromptLimit, [this](int tokens) { state_.setCloudPromptLimit(tokens); },
        *inputs_.usage, *inputs_.urlLauncher);
    costHolder_->addWidget(costPanel_);
  }
}

void AiSettingsTab::buildPicker() {
  // deleteLater, because the old picker may still be sending the signal that led here; deleting it
  // at once would destroy it during its own call.
  if (picker_) picker_->deleteLater();
  picker_ = new QComboBox;
  picker_->setObjectName(QStringLiteral("provider-dropdown-%1").arg(pickerGeneration_));
  picker_->setAccessibleName(QStringLiteral("Provider"));
  picker_->setIconSize(QSize(18, 18));
  for (const ProviderPreset& preset : state_.services().presets) {
    if (offered(preset.id)) picker_->addItem(QIcon::fromTheme(preset.icon), preset.label, preset.id);
  }
  // findData gives -1 for a provider that is not offered, such as custom, and max turns that into
  // row 0.
  picker_->setCurrentIndex(std::max(0, picker_->findData(state_.fields().preset.id)));
  connect(picker_, &QComboBox::activated, this, &AiSettingsTab::onProviderActivated);
  pickerRow_->addWidget(picker_, 1);
}

void AiSettingsTab::onProviderActivated(int index) {
  const QString id = picker_->itemData(index).toString();
  // Compared with the state and not with the shown row: when custom is stored the picker shows row
  // 0, and choosing that row must still switch.
  if (id.isEmpty() || id == state_.fields().preset.id) return;
  // A hosted provider without recorded consent is not switched to directly; the choice goes to
  // acceptHostedProvider instead.
  if (isHostedProvider(id) && !state_.fields().cloudConsent.contains(id)) {
    fireAndForget([](QPointer<AiSettingsTab> self, AiProviderSettingsState* state, SettingsSaveScreen* screen,
                     ProviderPreset preset) -> QCoro::Task<> {
      QCoro::Task<bool> accepting = acceptHostedProvider(state, screen, std::move(preset));
      const bool accepted = co_await accepting;
      // A new picker shows the provider that stays selected, rather than the one declined.
      if (self && !accepted && !state->isClosed()) {
        ++self->pickerGeneration_;
        self->buildPicker();
      }
    }(this, &state_, &screen_, state_.presetById(id)));
    return;
  }
  state_.switchProvider(id);
}

void AiSettingsTab::onModelActivated(int index) {
  // The text of a row may be a display name, so the model id is taken from the item data. Choosing
  // the current model again changes nothing.
  const QString model = modelDropdown_->itemData(index).toString();
  if (!model.isEmpty() && model != state_.fields().model) state_.chooseModel(model);
}

void AiSettingsTab::testConnection() {
  if (!checkForm()) return;
  state_.testConnection();
}

bool AiSettingsTab::checkForm() {
  // From the first check on, the error lines follow each refresh; before it they stay hidden, so
  // an untouched form is not full of complaints.
  checked_ = true;
  refreshChecks();
  // Hidden rather than invisible: the tab may be behind another when Save checks it.
  return baseUrlError_->isHidden() && apiKeyError_->isHidden() && modelError_->isHidden();
}

// Works out at most one of two hints for a chosen local model that is not there yet: Save will
// download it, or it has to be fetched on the machine that runs it. Neither shows when the model
// is present or its presence is unknown.
void AiSettingsTab::refreshDownloadHints(const std::optional<QString>& size) {
  const AiProviderSettingsState::Fields& fields = state_.fields();
  const QString id = fields.preset.id;
  std::optional<QString> saveHint;
  std::optional<QString> remoteHint;
  // value(model, true) treats a model whose presence is not known as present, so only a definite
  // no counts as lacking.
  const bool lacking = isLocalRuntime(id) && !fields.model.trimmed().isEmpty() &&
                       fields.modelPresent.value(fields.model, true) == false;
  if (lacking && downloadsAllowedHere(id, state_.formBaseUrl())) {
    const AiSettings saved = state_.notifier() ? state_.notifier()->value() : AiSettings::defaults();
    // A model already saved for this provider gets no hint, since the text speaks of what the
    // coming Save would do.
    if (saved.providerId != id || saved.model != fields.model) {
      const QString download = size ? QStringLiteral("download ") + *size : QStringLiteral("download");
      const ConnectionTest* test = state_.services().connectionTest;
      // The last test may have been for another provider, so its fault counts only when the ids
      // match.
      const bool notInstalled = test && test->state().providerId == id &&
                                test->state().runtimeFault == LocalRuntimeFault::notInstalled;
      // With the label Ollama and the size 2 GB the hint is "will install Ollama and download 2 GB
      // on Save", or "will download 2 GB on Save" when the test did not find the runtime missing.
      saveHint = notInstalled ? QStringLiteral("will install ") + fields.preset.label + QStringLiteral(" and ") +
                                    download + QStringLiteral(" on Save")
                              : QStringLiteral("will ") + download + QStringLiteral(" on Save");
    }
  } else if (lacking) {
    remoteHint = QStringLiteral("download it in ") + fields.preset.label + QStringLiteral(" on that machine");
  }
  showMessage(saveHint_, saveHint);
  showMessage(remoteHint_, remoteHint);
}

void AiSettingsTab::refreshChecks() {
  const AiProviderSettingsState::Fields& fields = state_.fields();
  // An error passes only after a check was asked for and when its field is on show. A field not on
  // show thus yields no error, and checkForm is not stopped by something the user cannot see.
  const auto when = [this](bool shown, std::optional<QString> error) {
    return checked_ && shown ? error : std::nullopt;
  };
  showMessage(baseUrlError_, when(addressShown(fields), baseUrlError(fields.baseUrl)));
  showMessage(apiKeyError_, when(keyShown(fields), apiKeyError(fields.preset, fields.apiKey)));
  showMessage(modelError_, when(true, modelError(fields.model)));
}

// Copies the state's fields into the widgets and may run again at any time. Text goes through
// setTextKeepingCursor, boxes and lists are set under signal blockers, so that showing a value
// does not count as setting it.
void AiSettingsTab::refresh() {
  const AiProviderSettingsState::Fields& fields = state_.fields();
  const QString id = fields.preset.id;
  const bool custom = id == QLatin1String("custom");

  addressBlock_->setShown(addressShown(fields));
  setTextKeepingCursor(baseUrlField_, fields.baseUrl);
  baseUrlField_->setPlaceholderText(custom ? kLocalOllama : fields.preset.defaultBaseUrl);
  requiresKey_->setVisible(custom);
  {
    const QSignalBlocker quiet(requiresKey_);
    requiresKey_->setChecked(fields.customRequiresKey);
  }

  keyBlock_->setShown(keyShown(fields));
  setTextKeepingCursor(apiKeyField_, fields.apiKey);
  apiKeyField_->setPlaceholderText(apiKeyHint(id));
  showMessage(unreadableKey_, fields.savedKeyUnreadable
                                  ? std::optional(QStringLiteral("The saved key for ") + fields.preset.label +
                                                  QStringLiteral(" could not be read — the encrypted store did not "
                                                                 "open. It is empty here because it is unreadable, not "
                                                                 "because it is gone; saving a key now may not reach "
                                                                 "the store either."))
                                  : std::nullopt);
  workspaceBlock_->setVisible(id == QLatin1String("anthropic"));
  setTextKeepingCursor(workspaceField_, fields.workspaceId);

  refreshProviderViews();
  const bool hosted = isHostedProvider(id);
  hostedAddress_->setVisible(hosted);
  hostedAddressText_->setToolTip(fields.preset.defaultBaseUrl);
  // The width is the tab's less 48, but at least 120: a tab of 400 gives 352, and one of 150 gives
  // 120 rather than 102. The tooltip keeps the full address.
  hostedAddressText_->setText(hostedAddressText_->fontMetrics().elidedText(
      fields.preset.defaultBaseUrl, Qt::ElideRight, std::max(120, width() - 48)));
  costSection_->setVisible(hosted);
  {
    const QSignalBlocker quietRedact(redact_);
    redact_->setChecked(fields.redactBeforeCloud);
    const QSignalBlocker quietContext(useMapContext_);
    useMapContext_->setChecked(fields.useMapContext);
    const QSignalBlocker quietEmbedding(embeddingModel_);
    embeddingModel_->setCurrentIndex(std::max(0, embeddingModel_->findData(fields.embeddingModel)));
  }

  refreshModel();
  refreshDownloads();

  const ConnectionTest* test = state_.services().connectionTest;
  const bool testing = test && test->state().phase == LlmDiagnosticPhase::running;
  testButton_->setText(testing ? QStringLiteral("Testing…") : QStringLiteral("Test connection"));
  testButton_->setEnabled(test && !testing && !fields.saving);
  recompute_->setEnabled(!fields.saving);
  refreshChecks();
}

void AiSettingsTab::refreshModel() {
  const AiProviderSettingsState::Fields& fields = state_.fields();
  const QString id = fields.preset.id;
  const bool local = isLocalRuntime(id);
  // A list that was not fetched and an empty one count the same: both leave the free text field.
  // The conditions below exclude each other, so one of loading bar, text field and dropdown shows
  // at a time.
  const bool listed = fields.modelList && !fields.modelList->isEmpty();
  reloadModels_->setEnabled(!fields.loadingModels);
  modelLoading_->setVisible(fields.loadingModels);
  modelField_->setVisible(!fields.loadingModels && !listed);
  setTextKeepingCursor(modelField_, fields.model);
  showMessage(modelListError_, !fields.loadingModels && !listed ? fields.modelListError : std::nullopt);
  modelDropdown_->setVisible(!fields.loadingModels && listed);

  // Empty for providers that are not local, so entryOf finds nothing there and no row gets a
  // catalogue name or a tools mark.
  const QList<RecommendedModel> catalogue =
      local ? recommendedModelsFor(state_.services().catalogue, id) : QList<RecommendedModel>{};
  const auto entryOf = [&](const QString& model) -> const RecommendedModel* {
    for (const RecommendedModel& entry : catalogue)
      if (entry.modelId == model) return &entry;
    return nullptr;
  };
  // Prefers the runtime's size, then the catalogue's, then none: 0 from the runtime and 4000000000
  // in the catalogue formats the latter, and 0 in both gives no size. Providers that are not local
  // have no size.
  const auto sizeOf = [&](const QString& model) -> std::optional<QString> {
    if (!local) return std::nullopt;
    // A runtime that does not know the size answers 0: the catalogue's figure is then the best.
    if (fields.modelSize.value(model, 0) > 0) return runtimes::formatByteSize(fields.modelSize.value(model));
    const RecommendedModel* entry = entryOf(model);
    return entry && entry->sizeBytes > 0 ? runtimes::formatByteSize(entry->sizeBytes) : std::nullopt;
  };
  {
    const QSignalBlocker quiet(modelDropdown_);
    modelDropdown_->clear();
    for (const QString& model : listed ? *fields.modelList : QStringList{}) {
      const RecommendedModel* entry = entryOf(model);
      modelDropdown_->addItem(entry && !entry->displayName.isEmpty() ? entry->displayName : model, model);
      const int row = modelDropdown_->count() - 1;
      modelDropdown_->setItemData(row, fields.notOffered.contains(model), modelNotOfferedRole);
      modelDropdown_->setItemData(row, sizeOf(model).value_or(QString()), modelSizeRole);
      const bool tools = entry && entry->standing == ToolCallingSupport::proven;
      modelDropdown_->setItemData(row, tools, modelUsesToolsRole);
      if (tools) modelDropdown_->setItemData(row, QStringLiteral("Can use tools: looks up papers itself"), Qt::ToolTipRole);
      // The role is left unset when presence is not known, so unknown stays distinct from absent.
      if (local && fields.modelPresent.contains(model))
        modelDropdown_->setItemData(row, fields.modelPresent.value(model), modelPresentRole);
    }
    // A model the list lacks leaves row 0 showing while the state keeps its own name;
    // onModelActivated compares with the state, so choosing row 0 then still counts.
    modelDropdown_->setCurrentIndex(std::max(0, modelDropdown_->findData(fields.model)));
  }

  std::optional<QString> hint;
  if (!fields.model.trimmed().isEmpty()) {
    // A model named qwen with size 2 GB and proven tool use gives "qwen · 2 GB · uses tools";
    // parts that are not known are left out.
    QStringList parts{fields.model};
    if (const auto size = sizeOf(fields.model)) parts << *size;
    const RecommendedModel* entry = entryOf(fields.model);
    if (entry && entry->standing == ToolCallingSupport::proven) parts << QStringLiteral("uses tools");
    hint = parts.join(QStringLiteral(" · "));
  }
  showMessage(modelHint_, hint);
  refreshDownloadHints(fields.model.trimmed().isEmpty() ? std::nullopt : sizeOf(fields.model));
  showMessage(notOffered_, fields.notOffered.contains(fields.model)
                               ? std::optional(fields.preset.label + QStringLiteral(" does not list \"") + fields.model +
                                               QStringLiteral("\". Pick one it does offer — the list above now "
                                                              "includes what it actually serves."))
                               : std::nullopt);
}

} // namespace corvane
