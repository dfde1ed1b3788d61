#pragma once

#include "ai/providers/ai_client.h"
#include "analysis/engine/index/analysis_indexer.h"
#include "analysis/engine/project/analysis_project.h"
#include "analysis/engine/run/analysis_run_engine.h"
#include "model/node_measurer.h"
#include "settings/ai_settings.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

namespace corvane {

// What an engine reads and asks: the prepared project, the model behind the client with its
// settings, the sheet's root node, the time the run started, and the sheet's layout context.
struct AnalysisEngineSource {
  std::shared_ptr<AnalysisProject> project;
  std::shared_ptr<AiClient> client;
  AiSettings settings;
  QString rootNodeId;
  QDateTime startedAt;
  std::function<NodeMeasurer()> measurer = [] { return NodeMeasurer(); };
  // The application's indexer, which indexes the map for search once a session ended; without
  // one (and no index callback in the set-up) the map is not indexed.
  AnalysisIndexer* indexer = nullptr;
};

// The engine of one session. `setup` brings the run (request, limits, lease, resume plan, earlier
// runs, stamper, flags) and the screens' callbacks; this adds the requester over the project
// (level requests in the map's language), the digest step, the tool session's close, a journal
// with the run's sheet, language and limits as defaults, and where the run writes (the run-at
// text of its start, the project's name, the catalogue's name of the model). The project then
// shows its requests the engine's view of the analysed tree. The progress names the failure of a
// failed node in the model's words, and a finished run lists the folders of the project's survey
// it did not reach.
std::unique_ptr<AnalysisRunEngine> createAnalysisEngine(AppDatabase& database, DatabaseWorkQueue& queue,
                                                        AnalysisEngineSource source, AnalysisEngineSetup setup);

} // namespace corvane
