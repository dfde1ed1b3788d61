#pragma once

#include "ai/providers/ai_client_setup.h"
#include "ai/providers/provider_catalogue.h"
#include "platform/cancel_token.h"
#include "settings/ai/base_url_parts.h"
#include "settings/ai/local_model_setup.h"
#include "settings/ai/local_runtime_status.h"

#include <QCoroTask>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace corvane::sql {
class Connection;
}

namespace corvane {

class AiSettingsNotifier;
class ConnectionTest;
class CredentialStore;
class DataDirectorySetting;
class PlainPreferences;
class SessionKeySlot;

// What the AI provider section reads and calls around it.
struct AiProviderSettingsServices {
  // None while no session is unlocked: the form then shows the built-in defaults.
  AiSettingsNotifier* notifier = nullptr;
  // The provider choices; tests aim the hosted ones at their own servers.
  QList<ProviderPreset> presets = providerPresets();
  RecommendedModelsLookup catalogue;
  LocalRuntimeStatusProbe runtimeStatus;
  LocalModelSetup modelSetup;
  // The open database, whose node embeddings a recompute clears.
  std::function<sql::Connection&()> database;
  // How a model listing reaches the provider (its transport settings).
  AiCollaborators listing;
  const SessionKeySlot* keys = nullptr;
  std::function<CredentialStore&()> credentials;
  DataDirectorySetting* dataDirectory = nullptr;
  PlainPreferences* preferences = nullptr;
  QString defaultDataDirectory;
  // The application's connection test, run on the record being edited.
  ConnectionTest* connectionTest = nullptr;
  // Whether the settings page is the one the user sees.
  std::function<bool()> isTopMost;
  std::function<void(const QString& text, std::chrono::milliseconds shownFor)> showMessage;
};

// The form state of the AI provider section: the fields filled from the stored AI settings,
// the drafts kept per provider while the user switches between them, the host-and-port split
// of the address, the model list and the record a save stores. It lives while the section is
// shown; every asynchronous step that ends after `close` (or after a newer switch or listing)
// changes nothing, and the model listing and runtime status questions it started are cancelled
// then, so no request to a server that never answers outlives the form.
class AiProviderSettingsState : public QObject {
  Q_OBJECT

 public:
  struct Fields {
    ProviderPreset preset;
    QString baseUrl;
    QString host;
    QString port;
    bool nonDefaultPort = false;
    QString apiKey;
    QString workspaceId;
    QString model;
    bool useMapContext = true;
    bool customRequiresKey = false;
    QString embeddingModel = QStringLiteral("local-hash-384");
    int cloudPromptLimit = 32768;
    bool redactBeforeCloud = false;
    QSet<QString> cloudConsent;
    // The data-directory field, and the directory in use shown beside it.
    QString dataDirectory;
    QString resolvedDataDirectory;
    // None until fetched.
    std::optional<QStringList> modelList;
    bool loadingModels = false;
    std::optional<QString> modelListError;
    QMap<QString, bool> modelPresent;
    QMap<QString, qint64> modelSize;
    std::optional<LocalRuntimeFault> runtimeState;
    // Models the server was found not to serve.
    QSet<QString> notOffered;
    bool loadingKey = false;
    bool savedKeyUnreadable = false;
    // A save runs: Save shows a progress ring, and the actions that would race it are off.
    bool saving = false;
  };

  struct Drafts {
    QMap<QString, QString> baseUrls;
    QMap<QString, QString> models;
    QMap<QString, QString> apiKeys;
    QMap<QString, QString> workspaceIds;
  };

  explicit AiProviderSettingsState(AiProviderSettingsServices services, QObject* parent = nullptr);
  ~AiProviderSettingsState() override;

  const Fields& fields() const { return fields_; }
  const Drafts& drafts() const { return drafts_; }
  const AiProviderSettingsServices& services() const { return services_; }
  // None while no session is unlocked, or once the session that had it has ended.
  AiSettingsNotifier* notifier() const;

  // Fills the fields from the current AI settings and starts watching them and the data
  // directory; with `testOnOpen`, runs the connection test once the event loop turns.
  void start(bool testOnOpen = false);
  // The section is no longer shown: nothing that completes later changes the state.
  void close();
  bool isClosed() const { return closed_; }

  void setBaseUrl(const QString& text);
  void setApiKey(const QString& text);
  void setWorkspaceId(const QString& text);
  void setModelText(const QString& text);
  // Turning it off also empties the key.
  void setCustomRequiresKey(bool required);
  void setEmbeddingModel(const QString& id);
  void setUseMapContext(bool use);
  void setRedactBeforeCloud(bool redact);
  void setCloudPromptLimit(int tokens);
  void addCloudConsent(const QString& providerId);
  void setDataDirectory(const QString& text);
  void setSaving(bool saving);
  // The runtime was found to hold `model` (a set-up or download finished).
  void markModelPresent(const QString& model);

  // Switches to another provider, keeping what was typed for the old one as its drafts. A
  // hosted provider's consent is asked before (the caller's); the switch frees no model.
  void switchProvider(const QString& providerId);
  // A model picked from the list; the choice frees no model either.
  void chooseModel(const QString& model);

  // The catalogue entries of a local runtime, else the provider's own listing.
  QCoro::Task<> fetchModels();
  // Fills the key and workspace fields from the credential store, unless something was typed.
  void loadProviderCredentials(const QString& providerId);
  QCoro::Task<> refreshModelStatus(QString baseUrl, QString model);
  void testConnection();

  // The address shown for a provider, from its draft or the address typed before a switch.
  QString effectiveBaseUrl(const QString& providerId, const QString& previousAddress = {}) const;
  void syncHostPortFields();
  void mergeSavedBaseUrls(const AiSettings& record);
  void mergeSavedModels(const AiSettings& record);
  void rememberDraft(const QString& providerId);

  // Hosted providers always use their own address, whatever the field says.
  QString formBaseUrl() const;
  QString formApiKey() const;
  AiSettings formSettings() const;

  const ProviderPreset& presetById(const QString& id) const;

 signals:
  void changed();

 private:
  bool isHosted() const;
  bool keyShown() const;
  std::optional<int> defaultPortOf(const QString& providerId) const;
  void fill(const AiSettings& record);
  void loadDataDirectory();
  void onSettingsChanged(const AiSettings& record);
  QCoro::Task<> refreshCatalogueStatus(quint64 generation, QString baseUrl, QList<RecommendedModel> entries);
  void resetTest();
  // Stops the listing and status questions in flight, if any: their answers are no longer wanted.
  void cancelRequests();
  // The handle of what the form asks servers now; a fresh one after `cancelRequests`.
  std::shared_ptr<CancelToken> requestsCancel();
  // A model the connection test found the server does not serve joins `notOffered`.
  void onConnectionTestChanged();
  void update() { emit changed(); }

  AiProviderSettingsServices services_;
  // The session's notifier goes with the session; a form still shown then keeps what it has.
  QPointer<AiSettingsNotifier> notifier_;
  Fields fields_;
  Drafts drafts_;
  bool closed_ = false;
  bool lastLoaded_ = false;
  // Moves on with every switch and listing, so an answer to an older one is dropped.
  quint64 generation_ = 0;
  std::shared_ptr<CancelToken> requestsCancel_;
};

} // namespace corvane
