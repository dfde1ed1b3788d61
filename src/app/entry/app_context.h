#pragma once

#include "ai/map/chat/chat_controllers.h"
#include "ai/providers/ai_client_provider.h"
#include "app/entry/local_runtime_services.h"
#include "ai/providers/diagnostics/connection_test.h"
#include "ai/providers/jobs/ai_job_registry.h"
#include "ai/providers/limits/learned_limits.h"
#include "ai/providers/tools/tool_set_registry.h"
#include "analysis/engine/index/analysis_indexer.h"
#include "analysis/runs/actions/analysis_actions.h"
#include "analysis/runs/journal/analysis_providers.h"
#include "analysis/runs/journal/current_analysis.h"
#include "app/updates/installer_download.h"
#include "app/updates/update_checker.h"
#include "articles/corpus/article_data_hub.h"
#include "articles/corpus/pinned_corpus.h"
#include "articles/grounding/grounding_service.h"
#include "articles/search/embedding_index.h"
#include "articles/search/embedding_progress.h"
#include "editor/actions/editor_clipboard.h"
#include "editor/screen/find_in_map_controllers.h"
#include "editor/screen/sheet_measurers.h"
#include "model/commands/undo_histories.h"
#include "platform/qsettings_plain_preferences.h"
#include "runtimes/exit_unload.h"
#include "runtimes/fitting/standard_fitters.h"
#include "runtimes/lm_studio_passkey.h"
#include "runtimes/local_runtime_driver.h"
#include "runtimes/model_activities.h"
#include "runtimes/model_unload.h"
#include "runtimes/settings_change_unload.h"
#include "settings/ai/ai_settings_notifier.h"
#include "settings/ai_settings_source.h"
#include "settings/data_directory_setting.h"
#include "settings/map_sort_notifier.h"
#include "settings/text_scale_notifier.h"
#include "settings/theme_mode_notifier.h"
#include "settings/tracked_settings.h"
#include "storage/store/app_database.h"
#include "storage/store/maps/map_document_provider.h"
#include "storage/store/maps/map_list_provider.h"
#include "view/ui/canvas/kept_edge_layers.h"
#include "storage/store/session/database_instance.h"
#include "storage/store/session/database_session.h"
#include "storage/store/session/session_key_slot.h"
#include "storage/store/session/settings_file.h"

namespace corvane {

class OnnxRuntime;
class SecureStorage;

// The services of one run that the screens share: the database session with the database and
// settings file it opens, the preference holders and the AI client. Built once the platform services exist.
struct AppContext {
  // Semantic search runs its sentence model with `onnxRuntime` (which outlives the context) from
  // the application's `dataFolder`.
  AppContext(SecureStorage& secureStorage, const QString& defaultDataDirectory, OnnxRuntime& onnxRuntime,
             QString dataFolder);

  QSettingsPlainPreferences preferences;
  SessionKeySlot keys;
  DatabaseInstance database;
  SettingsFile settingsFile;
  DatabaseSession session;
  AppDatabase mapStore;
  MapListProvider mapList;
  MapDocumentProvider documents;
  UndoHistories histories;
  // The engine whose analysis run is going (at most one), and what the screens read of each
  // map's runs; the readings follow the held engine.
  CurrentAnalysis currentAnalysis;
  RunSummaryProvider runSummaries;
  MapAnalysisOverviewProvider analysisOverviews;
  SheetMeasurers measurers;
  KeptEdgeLayers edgeLayers;
  EmbeddingProgressNotifier embeddingProgress;
  EmbeddingIndexState embeddingIndex;
  FindInMapControllers findInMap;
  TrackedSettings settings;
  LearnedLimits learnedLimits;
  ThemeModeNotifier themeMode;
  TextScaleNotifier textScale;
  DataDirectorySetting dataDirectory;
  MapSortNotifier mapSort;
  // The article-data settings, topics, cache store and its size; loaded at each unlock.
  ArticleDataHub articleData;
  EditorClipboard clipboard;
  UpdateChecker updates;
  DetachedInstallerLauncher installerLauncher;
  // Holds the built-in defaults until the stored AI settings record feeds it.
  AiSettingsSource aiSettings;
  // Feeds `aiSettings` from storage; one per unlocked session, none while locked.
  std::unique_ptr<AiSettingsNotifier> aiSettingsNotifier;
  std::shared_ptr<TokenUsageCounter> tokenUsage = std::make_shared<TokenUsageCounter>();
  std::shared_ptr<LastLoadedLocalModel> lastLoadedModel = std::make_shared<LastLoadedLocalModel>();
  // What local runtimes are doing with models now, for the activity banner.
  std::shared_ptr<runtimes::ModelActivities> modelActivities = std::make_shared<runtimes::ModelActivities>();
  runtimes::LocalRuntimeDrivers runtimeDrivers = runtimes::LocalRuntimeDrivers::standard(runtimes::lmStudioPasskeyFrom(settings));
  runtimes::ModelUnloader modelUnloader;
  // Frees what a saved AI settings change left in memory, and at exit what this run loaded.
  runtimes::SettingsChangeUnload settingsChangeUnload{modelUnloader, *lastLoadedModel};
  runtimes::LocalModelsExitUnloader exitUnloader{modelUnloader, *lastLoadedModel, [this] { return aiSettings.value(); }};
  // Installing, starting and fetching models into the local runtimes.
  LocalRuntimeServices localRuntimes{runtimeDrivers};
  // The context windows of local requests, learned into `learnedLimits`.
  runtimes::StandardFitters fitters = runtimes::standardContextFitters(settings, modelActivities, learnedLimits.contexts);
  AiClientProvider aiClient;
  // Who holds the model: every AI job asks here first.
  AiJobRegistry aiJobs;
  // Indexes analysed maps for search after each session, one job per map.
  AnalysisIndexer analysisIndexer;
  // Every action that starts or changes a map's analysis, one per map at a time, and the per-map
  // state the analysis screens watch.
  AnalysisActions analysisActions;
  // Tests the provider settings being edited with the saved settings' client.
  ConnectionTest connectionTest;
  // Holds the codebase analysis's default set and the article tools from the start.
  std::shared_ptr<ToolSetRegistry> toolSetRegistry = std::make_shared<ToolSetRegistry>();

  // The dataset grounding keeps open for 10 minutes, and the grounding of prompts for models that
  // do not call the article tools.
  PinnedCorpus pinnedArticleData;
  GroundingService grounding;
  // One chat controller per chat key, all forgotten when the database closes.
  ChatControllers chats;

  ChatServices chatServices();
  AnalysisActionServices analysisActionServices();
  // The layout context of a sheet for what writes into it besides its canvas (an analysis run, an
  // extend from code): a copy of the measurer the canvas of that sheet measures with, badging the
  // map's AI nodes as they are now, since the canvas may be gone or not have heard of the newest.
  SheetLayoutContext sheetLayout();

  // A fresh notifier for the session just unlocked (the one before is disposed), already loading.
  void buildAiSettings();
};

} // namespace corvane
