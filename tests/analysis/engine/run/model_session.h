#pragma once

#include "analysis/engine/folder/local_file_system.h"
#include "analysis/engine/requests/expansion_requester.h"
#include "analysis/engine/requests/project_request_builder.h"
#include "analysis/engine/run/analysis_run_engine.h"
#include "analysis_model_responder.h"
#include "run_names.h"

#include <QCoroTask>

#include <chrono>
#include <memory>

namespace corvane::test {

// The project folder as a run reads it: the usual read budget and run time.
inline std::shared_ptr<AnalysisProject> projectAt(const QString& folder) {
  using namespace std::chrono_literals;
  return std::make_shared<AnalysisProject>(folder, localFileSystem(), true, 49'152, 600s);
}

inline QCoro::Task<DigestOutcome> askDigest(std::shared_ptr<ExpansionRequester> requester, std::shared_ptr<const RequestBuilder> builder,
                                            ExpansionTarget target, std::shared_ptr<CancelToken> stop) {
  RequestBuild build = [builder, target] { return builder->buildDigestRequest(target); };
  QCoro::Task<AgentRunOutcome> asking = requester->runAgent(target, std::move(build), std::move(stop), false);
  const AgentRunOutcome run = co_await asking;
  co_return readDigestOutcome(run);
}

// A session of run "run-1" of the architecture lens over `project`, asking the model of
// `settings` through the real requester, its tools and the sandbox.
struct ModelSession {
  AnalysisEngineSetup setup;
  std::shared_ptr<ExpansionRequester> requester;
};

inline ModelSession modelSession(std::shared_ptr<AnalysisProject> project, const QString& folder, const AiSettings& settings,
                                 std::shared_ptr<AiClient> client) {
  auto builder = std::make_shared<ProjectRequestBuilder>(project);
  auto [requester, close] = createExpansionRequester(*project, settings, builder, std::move(client));
  ModelSession session;
  session.requester = requester;
  AnalysisEngineSetup& setup = session.setup;
  setup.request = {.runId = QStringLiteral("run-1"), .rootPath = folder, .mapId = QStringLiteral("c"), .sheetId = QStringLiteral("sc"),
                   .lens = QStringLiteral("architecture"), .modelId = settings.model, .rootKind = QStringLiteral("system"),
                   .rootTitle = QStringLiteral("shop — Architecture")};
  setup.writer = shopWriterContext(QStringLiteral("run-1"));
  setup.ask = [r = requester](ExpansionTarget target, std::shared_ptr<CancelToken> stop, QString digest, QSet<QString> known) {
    return r->request(std::move(target), std::move(stop), std::move(digest), std::move(known));
  };
  setup.digest = [r = requester, builder](ExpansionTarget target, std::shared_ptr<CancelToken> stop) {
    return askDigest(r, builder, std::move(target), std::move(stop));
  };
  return session;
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
