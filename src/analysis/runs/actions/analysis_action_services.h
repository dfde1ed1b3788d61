#pragma once

#include "ai/providers/ai_client.h"
#include "ai/providers/limits/context_limit.h"
#include "ai/providers/model_profile.h"
#include "analysis/engine/folder/project_file_system.h"
#include "analysis/engine/run/create_analysis_engine.h"
#include "model/commands/undo_histories.h"
#include "runtimes/local_runtime_driver.h"
#include "runtimes/model_catalogue.h"
#include "settings/ai_settings.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class AiJobRegistry;
class AnalysisIndexer;
class AppDatabase;
class CurrentAnalysis;
class FilePicker;
class MapDocumentProvider;
class MapListProvider;
class RunSummaryProvider;
class TrackedSettings;

// The layout context of a map's sheet, for what writes into it besides its canvas: a measurer
// like the one the sheet's canvas measures with (its text style and the sizes its nodes were drawn
// at), with the map's nodes that have AI contributions carrying the AI badge.
using SheetLayoutContext = std::function<NodeMeasurer(const QString& mapId, const QString& sheetId)>;

// Builds the engine of a run; the default is createAnalysisEngine over the map's work queue.
using AnalysisEngineFactory = std::function<std::unique_ptr<AnalysisRunEngine>(AnalysisEngineSource, AnalysisEngineSetup)>;

// The application's services the analysis actions read and write: the store with each map's
// work queue and the AI change markers, the held engine and the readings that follow it, the
// model's holders and where it runs, the project folder, and what builds and indexes a run.
struct AnalysisActionServices {
  AppDatabase* database = nullptr;
  UndoHistories* histories = nullptr;
  CurrentAnalysis* current = nullptr;
  RunSummaryProvider* runSummaries = nullptr;
  MapDocumentProvider* documents = nullptr;
  // Told when a new map joins the library; none leaves the list alone.
  MapListProvider* mapList = nullptr;
  AiJobRegistry* jobs = nullptr;
  // The settings a session folds the model's pace into.
  TrackedSettings* settings = nullptr;
  // The AI settings as they stand; `loaded` is false while they are still being read.
  std::function<AiSettings()> aiSettings;
  runtimes::LocalRuntimeDrivers* runtimeDrivers = nullptr;
  // The learned window of a modelLimitKey, none when nothing was learned.
  std::function<std::optional<ContextLimit>(const QString& key)> learnedLimit;
  std::function<std::shared_ptr<AiClient>()> client;
  // The recommended local models, for a model's display name.
  RecommendedModelLookup catalogue = runtimes::catalogueLookup();
  std::shared_ptr<const ProjectFileSystem> fileSystem = localFileSystem();
  AnalysisIndexer* indexer = nullptr;
  // Where a run writes; none: the default measurer.
  SheetLayoutContext sheetLayout;
  // The system's folder dialog; none until the screens exist.
  FilePicker* filePicker = nullptr;
  std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
  // A new version 4 UUID without braces.
  std::function<QString()> newId = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces); };
  // Empty: createAnalysisEngine over the run's map work queue.
  AnalysisEngineFactory engineFactory;
};

// Builds engines with createAnalysisEngine on the work queue of each run's map.
AnalysisEngineFactory standardEngineFactory(AppDatabase& database, UndoHistories& histories);

} // namespace corvane
