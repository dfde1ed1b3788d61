/*
 * Builds the application's shared services and connects them: storage, settings, the AI client,
 * indexing, analysis, article grounding and chats. Services get references to one another, or
 * lambdas that look a value up when called, so a later change of settings or client is seen
 * without rebuilding them. The constructor also ties session signals to what must be reloaded,
 * cleared or closed. AI settings are built separately by buildAiSettings, because their notifier
 * is replaced while the context lives on.
 */
#include "app/entry/app_context.h"

#include "ai/providers/limits/learned_output_limit.h"
#include "analysis/engine/tools/expansion_context.h"
#include "app/log/fire_and_forget.h"
#include "app/log/log.h"
#include "app/log/log_fields.h"
#include "articles/embedding/create_embedder.h"
#include "articles/corpus/article_corpus.h"
#include "articles/grounding/search_terms_request.h"
#include "articles/tools/article_tool_set.h"
#include "articles/search/on_device_semantic_search.h"
#include "runtimes/model_catalogue.h"

#include <QPointer>

namespace corvane {

namespace {

// The sheet's nodes as the cached document holds them; none when the map cannot be read.
QList<MapNode> sheetNodes(MapDocumentProvider& documents, const QString& mapId, const QString& sheetId) {
  try {
    return documents.document(mapId).nodesOnSheet(sheetId);
  } catch (...) {
    return {};
  }
}

// The current dataset on the application's store.
QCoro::Task<std::shared_ptr<ArticleCorpus>> openArticleData(ArticleDataHub& articleData) {
  QCoro::Task<std::shared_ptr<CorpusStore>> waiting = articleData.store();
  // The dataset can only be opened once the store has arrived. A failure in either step reaches
  // whoever awaits the returned task.
  const std::shared_ptr<CorpusStore> store = co_await waiting;
  QCoro::Task<std::shared_ptr<ArticleCorpus>> opening = CorpusDataset(store).open();
  co_return co_await opening;
}

// The notifier keeps the model unloaded last for as long as its session lasts.
runtimes::UnloadMemory unloadMemoryOf(AiSettingsNotifier* notifier) {
  // QPointer turns null when the notifier is destroyed, so these functions can outlive it: `alive`
  // then says false, `lastUnloaded` gives nothing and `rememberUnloaded` does nothing. A notifier
  // that is disposed but not yet destroyed also counts as not alive.
  QPointer<AiSettingsNotifier> held(notifier);
  return {.alive = [held] { return held && !held->isDisposed(); },
          .lastUnloaded = [held] { return held ? held->staleLoadedModel() : std::nullopt; },
          .rememberUnloaded = [held](StaleLoadedModel model) {
            if (held) held->setStaleLoadedModel(std::move(model));
          }};
}

// New embedders of the application's models: the sentence model runs on `onnxRuntime` from the
// data folder.
EmbedderFactory embedderFactory(OnnxRuntime& onnxRuntime, const QString& dataFolder) {
  // The runtime is captured by reference and must outlive the factory; the folder is copied.
  return [&onnxRuntime, dataFolder](const QString& model) { return createEmbedder(model, onnxRuntime, dataFolder); };
}

} // namespace

// Members are built in the order the class declares them, whatever the order of this list.
// `database` and `settingsFile` are handed to `session` yet need its data directory, so they take
// it as a function, which must not be called before `session` exists. The other lambdas that
// capture `this` follow the same rule: they may be stored during construction, but called only
// once the members they use are built.
AppContext::AppContext(SecureStorage& secureStorage, const QString& defaultDataDirectory, OnnxRuntime& onnxRuntime,
                       QString dataFolder)
    : database(keys, [this] { return session.dataDirectory(); }),
      settingsFile(keys, [this] { return session.dataDirectory(); }),
      session({keys, secureStorage, preferences, database, settingsFile, defaultDataDirectory}),
      mapStore(database),
      mapList(mapStore),
      documents(mapStore),
      histories(mapStore, documents),
      runSummaries(mapStore, currentAnalysis),
      analysisOverviews(mapStore, currentAnalysis),
      findInMap(
          [this, &onnxRuntime, dataFolder](const QString& mapId, const QString&) {
            // Each call makes a new search on the work queue of the map asked for; the second
            // argument is not used.
            return std::make_unique<OnDeviceSemanticSearch>(OnDeviceSearchServices{
                mapStore, histories.queue(mapId), settings, aiSettings, embeddingIndex, embedderFactory(onnxRuntime, dataFolder)});
          },
                [this](const QString& mapId, const QString& sheetId) { return sheetNodes(documents, mapId, sheetId); },
                embeddingProgress),
      settings(settingsFile),
      learnedLimits(settings),
      themeMode(settings),
      textScale(settings),
      dataDirectory(preferences),
      mapSort(settings),
      articleData(settings, {.dataDirectory = [this] { return session.dataDirectory(); }}),
      updates(settings, UpdateChecker::defaultOptions()),
      modelUnloader(runtimeDrivers, *modelActivities),
      aiClient(aiSettings, {.catalogue = runtimes::catalogueLookup(),
                            .ollamaFitter = fitters.ollama,
                            .lmStudioFitter = fitters.lmStudio,
                            .activities = modelActivities,
                            .usage = tokenUsage,
                            .lastLoaded = lastLoadedModel,
                            .outputLimit = learnedOutputLimit(learnedLimits.outputs),
                            .outputCapNotice = outputCapNotice(learnedLimits.outputs)}),
      analysisIndexer({mapStore, settings, aiSettings, embeddingIndex, embeddingProgress, aiJobs,
                       [this](const QString& mapId) -> DatabaseWorkQueue& { return histories.queue(mapId); },
                       embedderFactory(onnxRuntime, dataFolder)}),
      analysisActions(analysisActionServices()),
      connectionTest({.client = [this] { return std::shared_ptr<const AiClient>(aiClient.client()); },
                      .outputLimits = learnedLimits.outputs,
                      .runtimeInstallerFor = localRuntimes.installerLookup()}),
      pinnedArticleData([this] { return openArticleData(articleData); }),
      grounding({.enabled = [this] { return articleData.settings.value().enabled; },
                 .toolsUsable = [this] { return articleToolsUsable(*toolSetRegistry, runtimes::catalogueLookup(), aiSettings.value()); },
                 .openCorpus = [this] { return pinnedArticleData.pinnedCorpus(); },
                 .recordTopicHits =
                     [this](QStringList categories, std::shared_ptr<ArticleCorpus> corpus) {
                       articleData.topicStats.queueUpdate(std::move(categories), std::move(corpus));
                     },
                 .blockFormat = [this] { return modelProfileFor(runtimes::catalogueLookup(), aiSettings.value()).paperBlockFormat(); },
                 .searchTerms = [this](SearchTermsRequest request) { return requestSearchTerms(aiClient.client(), std::move(request)); }}),
      chats(chatServices()) {
  toolSetRegistry->add(defaultExpansionContext());
  QObject::connect(&session, &DatabaseSession::dataDirectoryChosen, &dataDirectory, &DataDirectorySetting::publish);
  // Learned limits are read with the settings at each unlock and forgotten at lock and at a
  // switch of data directory.
  QObject::connect(&session, &DatabaseSession::unlockedAfresh, [this] { learnedLimits.reload(); });
  QObject::connect(&session, &DatabaseSession::stateChanged, [this](const DatabaseOpenState& state) {
    // Every state but unlocked counts as an end of the session. The notifier is null until
    // buildAiSettings has run, hence the check below. It is disposed here but not reset, so
    // dispose() can be called on it again, by a later state change or by buildAiSettings, and must
    // allow that.
    if (state.status != EncryptionPhase::unlocked) learnedLimits.clear();
    // Its credentials belong to the session that ended.
    if (state.status != EncryptionPhase::unlocked && aiSettingsNotifier) aiSettingsNotifier->dispose();
  });
  QObject::connect(&session, &DatabaseSession::dataDirectoryChosen, [this] { learnedLimits.clear(); });
  // Emitted from the thread that owns `chats`, the signal runs closeAll to its end before the
  // emitter goes on, so the chats are closed while the database is still there.
  QObject::connect(&database, &DatabaseInstance::aboutToClose, &chats, &ChatControllers::closeAll);
  toolSetRegistry->add(articleToolSetOf(articleData));
  // These settings are built after the signal connections above are in place. AI settings are not
  // among them and wait for buildAiSettings.
  dataDirectory.build();
  themeMode.build();
  textScale.build();
  mapSort.build();
}

// Runs while the constructor is still initialising members, so it only takes addresses and stores
// lambdas, and calls no method on a member itself. The pointers are borrowed from this context, so
// the services must not be used after it is gone.
AnalysisActionServices AppContext::analysisActionServices() {
  AnalysisActionServices services;
  services.database = &mapStore;
  services.histories = &histories;
  services.current = &currentAnalysis;
  services.runSummaries = &runSummaries;
  services.documents = &documents;
  services.mapList = &mapList;
  services.jobs = &aiJobs;
  services.settings = &settings;
  // Read at each call, so an action sees the settings as they are then, not as they were at
  // start-up.
  services.aiSettings = [this] { return aiSettings.value(); };
  services.runtimeDrivers = &runtimeDrivers;
  services.learnedLimit = [this](const QString& key) { return learnedLimits.contexts->entryFor(key); };
  services.client = [this] { return aiClient.client(); };
  services.indexer = &analysisIndexer;
  services.sheetLayout = sheetLayout();
  return services;
}

SheetLayoutContext AppContext::sheetLayout() {
  return [this](const QString& mapId, const QString& sheetId) {
    // Looked up at each call by sheet, so the layout works with the measurer that belongs to that
    // sheet at the time.
    const NodeMeasurer& canvas = measurers.measurer(sheetId);
    try {
      // The badge set is read from the store by map, not by sheet, and added to what the canvas
      // already knows. The read can throw, and the handler then falls back to the plain measurer.
      return canvas.withMoreBadges(mapStore.nodesWithAiContributions(mapId));
    } catch (...) {
      // Without the set the nodes the canvas last badged keep their badge; the write goes on.
      Log::warn(QStringLiteral("[map] could not read the nodes with AI contributions"),
                {ErrorKindLogField(QStringLiteral("err"), std::current_exception())});
      return canvas;
    }
  };
}

// Like analysisActionServices, this is called from the initialiser list, so the members are only
// pointed to or captured here and are used when a chat calls in.
ChatServices AppContext::chatServices() {
  ChatServices services;
  services.histories = &histories;
  services.settings = &aiSettings;
  services.jobs = &aiJobs;
  services.client = [this] { return aiClient.client(); };
  services.articleToolsUsable = [this](const AiSettings& settings) {
    return articleToolsUsable(*toolSetRegistry, runtimes::catalogueLookup(), settings);
  };
  // The client is fetched for each run. The arguments arrive by value and are moved on, so the run
  // owns its messages, settings and share of the cancel token.
  services.articleAgent = [this](QString system, QList<ChatMessage> messages, AiSettings settings, std::shared_ptr<CancelToken> cancel,
                                 bool insistOnTools, AgentEventListener listener) {
    return runArticleAgent({aiClient.client(), toolSetRegistry}, std::move(system), std::move(messages), std::move(settings),
                           std::move(cancel), insistOnTools, std::move(listener));
  };
  services.grounding = [this](QList<WeightedText> texts, GroundingFocus focus) {
    return grounding.groundInArticles(std::move(texts), std::move(focus));
  };
  services.learnedContext = [this](const QString& key) { return learnedLimits.contexts->entryFor(key); };
  return services;
}

void AppContext::buildAiSettings() {
  // Both notifiers are handed the same aiSettings, so the old one is disposed before its successor
  // is made. It is destroyed only at the assignment below, after the new one has been constructed.
  if (aiSettingsNotifier) aiSettingsNotifier->dispose();
  // Only the notifier that saved calls it, and it stays the current one until disposed.
  auto unloadAfterSave = [this](const AiSettings& old, const AiSettings& saved) {
    // The save gets no result back from the unload. The notifier is passed through unloadMemoryOf,
    // so an unload still running when it is replaced finds it gone instead of using a dangling
    // pointer.
    fireAndForget(settingsChangeUnload.unloadAfterSettingsSave(old, saved, unloadMemoryOf(aiSettingsNotifier.get())));
  };
  // Credentials and connection are passed as functions, so they are looked up in `database` when
  // needed and not held from one session to the next.
  aiSettingsNotifier = std::make_unique<AiSettingsNotifier>(
      AiSettingsStorage{settings, preferences, keys, [this]() -> CredentialStore& { return database.credentials(); },
                        [this]() -> sql::Connection& { return database.connection(); }, runtimes::catalogueListLookup(),
                        std::move(unloadAfterSave)},
      aiSettings);
  // Called after the assignment, so a save callback raised during build() already finds the new
  // notifier in aiSettingsNotifier.
  aiSettingsNotifier->build();
}

} // namespace corvane
