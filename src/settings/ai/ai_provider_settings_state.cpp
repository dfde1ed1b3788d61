#include "settings/ai/ai_provider_settings_state.h"

#include "ai/providers/endpoint_text.h"
#include "ai/providers/diagnostics/connection_test.h"
#include "ai/providers/failure_text.h"
#include "ai/providers/limits/model_list.h"
#include "ai/providers/reach/endpoint_reach.h"
#include "ai/providers/request_paths.h"
#include "app/log/fire_and_forget.h"
#include "app/log/log.h"
#include "settings/ai/ai_settings_notifier.h"
#include "settings/ai/local_model_choice.h"
#include "settings/data_directory_setting.h"
#include "storage/store/session/credential_store.h"
#include "storage/store/session/data_directory.h"
#include "storage/store/session/session_key_slot.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace corvane {

namespace {

constexpr std::chrono::seconds kMigrationNoticeTime{6};

QString hostOf(const QString& url) { return QUrl(url.trimmed()).host().toLower(); }

QString otherLocalRuntime(const QString& providerId) {
  return providerId == QLatin1String("ollama") ? QStringLiteral("lmstudio") : QStringLiteral("ollama");
}

} // namespace

AiProviderSettingsState::AiProviderSettingsState(AiProviderSettingsServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)), notifier_(services_.notifier) {
  fields_.preset = presetById(QStringLiteral("ollama"));
}

AiProviderSettingsState::~AiProviderSettingsState() {
  closed_ = true;
  cancelRequests();
}

AiSettingsNotifier* AiProviderSettingsState::notifier() const { return notifier_; }

const ProviderPreset& AiProviderSettingsState::presetById(const QString& id) const {
  for (const ProviderPreset& preset : services_.presets)
    if (preset.id == id) return preset;
  for (const ProviderPreset& preset : services_.presets)
    if (preset.id == QLatin1String("custom")) return preset;
  return providerPresetById(id);
}

bool AiProviderSettingsState::isHosted() const { return isHostedProvider(fields_.preset.id); }

bool AiProviderSettingsState::keyShown() const {
  return fields_.preset.requiresKey || (fields_.preset.id == QLatin1String("custom") && fields_.customRequiresKey);
}

std::optional<int> AiProviderSettingsState::defaultPortOf(const QString& providerId) const {
  return explicitPort(presetById(providerId).defaultBaseUrl);
}

void AiProviderSettingsState::start(bool testOnOpen) {
  const AiSettings record = notifier_ ? notifier_->value() : AiSettings::defaults();
  lastLoaded_ = record.loaded;
  fill(record);
  if (services_.dataDirectory) fields_.dataDirectory = services_.dataDirectory->value();
  loadDataDirectory();
  if (notifier_)
    connect(&notifier_->source(), &AiSettingsSource::changed, this, &AiProviderSettingsState::onSettingsChanged);
  if (services_.connectionTest)
    connect(services_.connectionTest, &ConnectionTest::changed, this, &AiProviderSettingsState::onConnectionTestChanged);
  if (services_.dataDirectory) {
    connect(services_.dataDirectory, &DataDirectorySetting::changed, this, [this](const QString& directory) {
      if (closed_ || directory.isEmpty() || !fields_.dataDirectory.isEmpty()) return;
      fields_.dataDirectory = directory;
      update();
    });
  }
  update();
  if (record.loaded) fireAndForget(fetchModels());
  if (testOnOpen) QTimer::singleShot(0, this, [this] { testConnection(); });
}

void AiProviderSettingsState::fill(const AiSettings& record) {
  fields_.preset = presetById(record.providerId);
  // Consent, the prompt limit and redaction are part of the saved record too: a form filled
  // before the load completed must not save their defaults over the stored choices.
  fields_.cloudConsent = record.cloudConsent;
  fields_.cloudPromptLimit = record.cloudPromptLimit;
  fields_.redactBeforeCloud = record.redactBeforeCloud;
  mergeSavedBaseUrls(record);
  fields_.baseUrl = effectiveBaseUrl(fields_.preset.id);
  syncHostPortFields();
  fields_.apiKey = record.apiKey;
  fields_.workspaceId = record.workspaceId;
  rememberDraft(fields_.preset.id);
  fields_.model = record.model;
  mergeSavedModels(record);
  fields_.embeddingModel = record.embeddingModel;
  fields_.useMapContext = record.useMapContext;
  fields_.customRequiresKey = record.customRequiresKey;
  fields_.savedKeyUnreadable = notifier_ && notifier_->credentialsUnreadable(fields_.preset.id);
}

void AiProviderSettingsState::close() {
  closed_ = true;
  ++generation_;
  cancelRequests();
}

void AiProviderSettingsState::cancelRequests() {
  if (auto cancel = std::exchange(requestsCancel_, nullptr)) cancel->cancel(QStringLiteral("The model list is no longer shown."));
}

std::shared_ptr<CancelToken> AiProviderSettingsState::requestsCancel() {
  if (!requestsCancel_) requestsCancel_ = CancelToken::create();
  return requestsCancel_;
}

void AiProviderSettingsState::onSettingsChanged(const AiSettings& record) {
  const bool turnedLoaded = record.loaded && !lastLoaded_;
  lastLoaded_ = record.loaded;
  if (closed_ || !turnedLoaded) return;
  ++generation_;
  fill(record);
  fields_.modelList.reset();
  fields_.modelListError.reset();
  fields_.notOffered.clear();
  update();
  fireAndForget(fetchModels());
  if (const auto from = notifier_ ? notifier_->takeMigratedFrom() : std::nullopt; from && services_.showMessage) {
    services_.showMessage(QStringLiteral("AI provider migrated from ") + presetById(*from).label +
                              QStringLiteral(" to Ollama — the previous option is temporarily hidden."),
                          kMigrationNoticeTime);
  }
}

void AiProviderSettingsState::loadDataDirectory() {
  if (!services_.preferences) return;
  try {
    fields_.resolvedDataDirectory = resolveDataDirectory(*services_.preferences, services_.defaultDataDirectory);
  } catch (...) {
    Log::error(QStringLiteral("[settings] data directory unresolved"), {}, std::current_exception());
  }
}

void AiProviderSettingsState::mergeSavedBaseUrls(const AiSettings& record) {
  for (auto it = record.baseUrls.cbegin(); it != record.baseUrls.cend(); ++it) drafts_.baseUrls.insert(it.key(), it.value());
  if (!record.baseUrl.trimmed().isEmpty()) drafts_.baseUrls.insert(record.providerId, record.baseUrl.trimmed());
}

void AiProviderSettingsState::mergeSavedModels(const AiSettings& record) {
  for (auto it = record.modelsByProvider.cbegin(); it != record.modelsByProvider.cend(); ++it)
    drafts_.models.insert(it.key(), it.value());
  if (!record.model.trimmed().isEmpty()) drafts_.models.insert(record.providerId, record.model);
}

void AiProviderSettingsState::rememberDraft(const QString& providerId) {
  drafts_.apiKeys.insert(providerId, fields_.apiKey);
  drafts_.workspaceIds.insert(providerId, fields_.workspaceId);
}

QString AiProviderSettingsState::effectiveBaseUrl(const QString& providerId, const QString& previousAddress) const {
  const bool local = isLocalRuntime(providerId);
  const std::optional<int> ownPort = defaultPortOf(providerId);
  const QString draft = drafts_.baseUrls.value(providerId).trimmed();
  if (!draft.isEmpty()) {
    bool pointsAtHosted = false;
    if (local) {
      const QString host = hostOf(normalizeBaseUrl(draft));
      for (const ProviderPreset& preset : services_.presets)
        pointsAtHosted = pointsAtHosted || (isHostedProvider(preset.id) && !host.isEmpty() && host == hostOf(preset.defaultBaseUrl));
    }
    if (!pointsAtHosted) {
      const std::optional<int> port = explicitPort(draft);
      // A local runtime's address carried over on the other runtime's port is a slip of the
      // switch, not a choice: each runtime listens on its own.
      if (local && port && ownPort && *port != *ownPort && port == defaultPortOf(otherLocalRuntime(providerId)))
        return withPort(draft, *ownPort);
      return draft;
    }
  }
  const QString previous = previousAddress.trimmed();
  if (!previous.isEmpty() && local && ownPort && !hostOf(previous).isEmpty() &&
      classifyEndpoint(previous) == EndpointReach::privateNetwork)
    return withPort(previous, *ownPort);
  return presetById(providerId).defaultBaseUrl;
}

void AiProviderSettingsState::syncHostPortFields() {
  const BaseUrlParts parts = parseBaseUrl(fields_.baseUrl);
  const std::optional<int> defaultPort = defaultPortOf(fields_.preset.id);
  fields_.host = parts.raw ? *parts.raw : parts.host;
  const std::optional<int> port = parts.port ? parts.port : defaultPort;
  fields_.port = port ? QString::number(*port) : QString();
  fields_.nonDefaultPort = !parts.raw && port != defaultPort;
}

QString AiProviderSettingsState::formBaseUrl() const {
  if (isHosted()) return fields_.preset.defaultBaseUrl;
  return fields_.baseUrl.trimmed();
}

QString AiProviderSettingsState::formApiKey() const { return keyShown() ? fields_.apiKey.trimmed() : QString(); }

AiSettings AiProviderSettingsState::formSettings() const {
  AiSettings settings;
  settings.baseUrl = formBaseUrl();
  settings.apiKey = formApiKey();
  settings.workspaceId = isHosted() ? fields_.workspaceId.trimmed() : QString();
  settings.model = fields_.model;
  settings.useMapContext = fields_.useMapContext;
  settings.loaded = true;
  settings.providerId = fields_.preset.id;
  settings.customRequiresKey = fields_.customRequiresKey;
  settings.embeddingModel = fields_.embeddingModel;
  settings.cloudConsent = fields_.cloudConsent;
  settings.redactBeforeCloud = fields_.redactBeforeCloud;
  settings.cloudPromptLimit = fields_.cloudPromptLimit;
  settings.baseUrls = drafts_.baseUrls;
  settings.modelsByProvider = drafts_.models;
  return settings;
}

void AiProviderSettingsState::resetTest() {
  if (services_.connectionTest && services_.connectionTest->state().phase != LlmDiagnosticPhase::idle)
    services_.connectionTest->reset();
}

void AiProviderSettingsState::onConnectionTestChanged() {
  const ConnectionTestState& test = services_.connectionTest->state();
  const bool notListed = test.phase == LlmDiagnosticPhase::failed && test.failedStage == LlmDiagnosticStage::model;
  if (closed_ || !notListed || test.providerId != fields_.preset.id || test.model.trimmed().isEmpty() ||
      fields_.notOffered.contains(test.model))
    return;
  fields_.notOffered.insert(test.model);
  update();
}

void AiProviderSettingsState::setBaseUrl(const QString& text) {
  resetTest();
  fields_.baseUrl = text;
  syncHostPortFields();
  update();
}

void AiProviderSettingsState::setApiKey(const QString& text) {
  resetTest();
  fields_.apiKey = text;
  update();
}

void AiProviderSettingsState::setWorkspaceId(const QString& text) {
  resetTest();
  fields_.workspaceId = text;
  update();
}

void AiProviderSettingsState::setModelText(const QString& text) {
  resetTest();
  fields_.model = text;
  update();
}

void AiProviderSettingsState::setCustomRequiresKey(bool required) {
  fields_.customRequiresKey = required;
  if (!required) fields_.apiKey.clear();
  update();
}

void AiProviderSettingsState::setEmbeddingModel(const QString& id) {
  fields_.embeddingModel = id;
  update();
}

void AiProviderSettingsState::setUseMapContext(bool use) {
  fields_.useMapContext = use;
  update();
}

void AiProviderSettingsState::setRedactBeforeCloud(bool redact) {
  fields_.redactBeforeCloud = redact;
  update();
}

void AiProviderSettingsState::setCloudPromptLimit(int tokens) {
  fields_.cloudPromptLimit = tokens;
  update();
}

void AiProviderSettingsState::addCloudConsent(const QString& providerId) {
  fields_.cloudConsent.insert(providerId);
  update();
}

void AiProviderSettingsState::setDataDirectory(const QString& text) {
  fields_.dataDirectory = text;
  update();
}

void AiProviderSettingsState::setSaving(bool saving) {
  if (fields_.saving == saving) return;
  fields_.saving = saving;
  update();
}

void AiProviderSettingsState::markModelPresent(const QString& model) {
  fields_.modelPresent.insert(model, true);
  update();
}

void AiProviderSettingsState::switchProvider(const QString& providerId) {
  if (closed_ || providerId.isEmpty() || providerId == fields_.preset.id) return;
  resetTest();
  const QString oldId = fields_.preset.id;
  const QString previousAddress = fields_.baseUrl.trimmed();
  drafts_.baseUrls.insert(oldId, previousAddress);
  rememberDraft(oldId);
  if (!fields_.model.trimmed().isEmpty()) drafts_.models.insert(oldId, fields_.model);
  fields_.preset = presetById(providerId);
  fields_.model = drafts_.models.value(providerId);
  fields_.apiKey = drafts_.apiKeys.value(providerId);
  fields_.workspaceId = drafts_.workspaceIds.value(providerId);
  fields_.baseUrl = effectiveBaseUrl(providerId, previousAddress);
  syncHostPortFields();
  fields_.modelPresent.clear();
  fields_.modelSize.clear();
  fields_.runtimeState.reset();
  fields_.modelList.reset();
  fields_.modelListError.reset();
  fields_.notOffered.clear();
  fields_.savedKeyUnreadable = false;
  ++generation_;
  update();
  if (!drafts_.apiKeys.contains(providerId)) loadProviderCredentials(providerId);
  fireAndForget(fetchModels());
}

void AiProviderSettingsState::chooseModel(const QString& model) {
  if (closed_ || model == fields_.model) return;
  resetTest();
  fields_.model = model;
  update();
  if (isLocalRuntime(fields_.preset.id)) fireAndForget(refreshModelStatus(formBaseUrl(), model));
}

void AiProviderSettingsState::loadProviderCredentials(const QString& providerId) {
  if (closed_ || !services_.keys || !services_.keys->isUnlocked() || !services_.credentials) return;
  const bool selected = fields_.preset.id == providerId;
  if (selected) fields_.loadingKey = true;
  QMap<QString, QString> credentials;
  try {
    credentials = services_.credentials().readAll(providerId);
  } catch (...) {
    Log::error(QStringLiteral("[settings] credentials unreadable"), {IdLogField(QStringLiteral("provider"), providerId)},
               std::current_exception());
    if (notifier_) notifier_->markCredentialsUnreadable(providerId);
    if (selected) {
      fields_.loadingKey = false;
      fields_.savedKeyUnreadable = true;
      update();
    }
    return;
  }
  if (!selected || drafts_.apiKeys.contains(providerId)) return;
  fields_.loadingKey = false;
  fields_.apiKey = credentials.value(QStringLiteral("apiKey"));
  fields_.workspaceId = credentials.value(QStringLiteral("workspaceId"));
  rememberDraft(providerId);
  update();
}

QCoro::Task<> AiProviderSettingsState::fetchModels() {
  if (closed_) co_return;
  cancelRequests();
  const quint64 generation = ++generation_;
  const QString url = formBaseUrl();
  const QString providerId = fields_.preset.id;
  const QList<RecommendedModel> entries = recommendedModelsFor(services_.catalogue, providerId);
  if (!entries.isEmpty()) {
    QStringList ids;
    for (const RecommendedModel& entry : sortRecommendedModels(entries)) ids << entry.modelId;
    fields_.loadingModels = false;
    fields_.modelListError.reset();
    // A model of the user's own beyond the catalogue stays chosen, as the list's last item: the
    // catalogue is no server list, so it says nothing of what the runtime serves.
    if (fields_.model.trimmed().isEmpty()) fields_.model = entries.first().modelId;
    else if (!ids.contains(fields_.model)) ids << fields_.model;
    fields_.modelList = ids;
    update();
    if (!url.isEmpty()) co_await refreshCatalogueStatus(generation, url, entries);
    co_return;
  }
  if (url.isEmpty()) co_return;
  fields_.loadingModels = true;
  fields_.modelListError.reset();
  update();
  // The listing carries the selected provider's own id, key and workspace: each provider checks
  // its own headers.
  const AiSettings request = formSettings();
  QPointer<AiProviderSettingsState> self(this);
  QCoro::Task<ModelListResult> listing = listProviderModels(buildAiClient(request, services_.listing), request, requestsCancel());
  const ModelListResult result = co_await listing;
  if (!self || closed_ || generation != generation_) co_return;
  fields_.loadingModels = false;
  if (result.error) {
    fields_.modelListError = describeModelError(result.error, url, providerId, request.apiKey).message;
    fields_.modelList.reset();
  } else if (result.ids.isEmpty()) {
    fields_.modelListError = withoutUserInfo(url) + QStringLiteral(" answered, but lists no models.");
    fields_.modelList.reset();
  } else {
    fields_.modelList = result.ids;
    for (const QString& id : result.ids) fields_.notOffered.remove(id);
    // An unlisted model stays chosen (the user may know better, and a fetch never saves); the
    // warning names it.
    if (fields_.model.trimmed().isEmpty()) fields_.model = result.ids.first();
    else if (!result.ids.contains(fields_.model)) fields_.notOffered.insert(fields_.model);
  }
  update();
}

QCoro::Task<> AiProviderSettingsState::refreshCatalogueStatus(quint64 generation, QString baseUrl, QList<RecommendedModel> entries) {
  const LocalRuntimeStatusProbe probe = services_.runtimeStatus;
  // A form closed while the list was shown (by a slot of `changed`) asks nothing more.
  if (closed_ || !probe.isFilled()) co_return;
  const QString runtime = fields_.preset.id;
  const std::shared_ptr<CancelToken> cancel = requestsCancel();
  QPointer<AiProviderSettingsState> self(this);
  const LocalRuntimeFault state = co_await probe.runtimeState(runtime, baseUrl, cancel);
  if (!self || closed_ || generation != generation_) co_return;
  fields_.runtimeState = state;
  update();
  for (const RecommendedModel& entry : entries) {
    const std::optional<LocalModelStatus> answer = co_await probe.modelStatus(runtime, baseUrl, entry.modelId, cancel);
    if (!self || closed_ || generation != generation_) co_return;
    if (!answer) continue;
    fields_.modelPresent.insert(entry.modelId, answer->present);
    if (answer->sizeBytes) fields_.modelSize.insert(entry.modelId, *answer->sizeBytes);
    update();
  }
}

QCoro::Task<> AiProviderSettingsState::refreshModelStatus(QString baseUrl, QString model) {
  const LocalRuntimeStatusProbe probe = services_.runtimeStatus;
  if (closed_ || !probe.modelStatus) co_return;
  const quint64 generation = generation_;
  QPointer<AiProviderSettingsState> self(this);
  const std::optional<LocalModelStatus> answer = co_await probe.modelStatus(fields_.preset.id, baseUrl, model, requestsCancel());
  // An answer about the runtime left by a switch is not this one's.
  if (!self || closed_ || generation != generation_ || !answer) co_return;
  fields_.modelPresent.insert(model, answer->present);
  if (answer->sizeBytes) fields_.modelSize.insert(model, *answer->sizeBytes);
  update();
}

void AiProviderSettingsState::testConnection() {
  if (closed_ || (services_.isTopMost && !services_.isTopMost())) return;
  if (services_.connectionTest) services_.connectionTest->runConnectionTest(formSettings());
}

} // namespace corvane
