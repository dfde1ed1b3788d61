#pragma once

#include "analysis/engine/folder/local_file_system.h"
#include "analysis/engine/run/create_analysis_engine.h"
#include "analysis_model_responder.h"
#include "run_names.h"

#include <chrono>
#include <memory>

namespace corvane::test {

// What session "run-1" of the architecture lens is made from, the way the actions make one:
// the project in `folder` as a run reads it, the model of `settings` behind `client`, into map
// "c" under the root "R", started at kRunAt. createAnalysisEngine adds the real requester, its
// tools and the sandbox.
struct ModelSession {
  AnalysisEngineSource source;
  AnalysisEngineSetup setup;
};

inline ModelSession modelSession(const QString& folder, const AiSettings& settings, std::shared_ptr<AiClient> client) {
  using namespace std::chrono_literals;
  ModelSession session;
  session.source = {.project = std::make_shared<AnalysisProject>(folder, localFileSystem(), true, 49'152, 600s),
                    .client = std::move(client),
                    .settings = settings,
                    .rootNodeId = QStringLiteral("R"),
                    .startedAt = QDateTime::fromString(kRunAt, Qt::ISODateWithMs)};
  session.setup.request = {.runId = QStringLiteral("run-1"), .rootPath = folder, .mapId = QStringLiteral("c"), .sheetId = QStringLiteral("sc"),
                           .lens = QStringLiteral("architecture"), .modelId = settings.model, .rootKind = QStringLiteral("system"),
                           .rootTitle = QStringLiteral("shop — Architecture")};
  return session;
}

inline std::unique_ptr<AnalysisRunEngine> sessionEngine(AppDatabase& database, DatabaseWorkQueue& queue, ModelSession session) {
  return createAnalysisEngine(database, queue, std::move(session.source), std::move(session.setup));
}

// The model's finishing turns: children named prefix1 … prefixN, each citing src/cart.ts; a leaf.
inline testing::ResponderTurn addNodes(const QString& prefix, int count) {
  nlohmann::json nodes = nlohmann::json::array();
  for (int i = 1; i <= count; ++i)
    nodes.push_back({{"key", (prefix + QString::number(i)).toStdString()}, {"title", "T" + std::to_string(i)}, {"evidence", {"src/cart.ts"}}});
  return testing::ResponderTurn::call(QStringLiteral("map_add_nodes"), {{"nodes", nodes}});
}

inline testing::ResponderTurn leaf() {
  return testing::ResponderTurn::call(QStringLiteral("map_declare_leaf"), {{"reason", "Nothing below."}});
}

} // namespace corvane::test
