#pragma once

#include "analysis/engine/folder/local_file_system.h"
#include "analysis/engine/requests/expansion_requester.h"
#include "analysis/engine/requests/project_request_builder.h"
#include "analysis/engine/run/analysis_run_engine.h"
#include "analysis/runs/journal/analysis_journal.h"
#include "analysis_model_responder.h"
#include "project_fixture.h"
#include "run_map_fixture.h"

#include <nlohmann/json.hpp>

#include <QCoroTask>

#include <memory>

namespace corvane::test {

inline QCoro::Task<DigestOutcome> askDigest(std::shared_ptr<ExpansionRequester> requester,
                                            std::shared_ptr<const RequestBuilder> builder, ExpansionTarget target,
                                            std::shared_ptr<CancelToken> stop) {
  RequestBuild build = [builder, target] { return builder->buildDigestRequest(target); };
  QCoro::Task<AgentRunOutcome> asking = requester->runAgent(target, std::move(build), std::move(stop), false);
  const AgentRunOutcome run = co_await asking;
  co_return readDigestOutcome(run);
}

// map_add_nodes with `count` children "<prefix>1", "<prefix>2", … titled "T1", "T2", …, each
// citing src/cart.ts.
inline testing::ResponderTurn addNodes(const QString& prefix, int count) {
  nlohmann::json nodes = nlohmann::json::array();
  for (int i = 1; i <= count; ++i)
    nodes.push_back({{"key", (prefix + QString::number(i)).toStdString()},
                     {"title", "T" + std::to_string(i)},
                     {"evidence", {"src/cart.ts"}}});
  return testing::ResponderTurn::call("map_add_nodes", {{"nodes", nodes}});
}

inline testing::ResponderTurn leaf() { return testing::ResponderTurn::call("map_declare_leaf", {{"reason", "Nothing below."}}); }

// The answers of a run of the shop: a digest, 12 layers under the root, two modules under the
// first layer and a component under the first module; every other node a leaf.
inline QHash<QString, QList<testing::ResponderTurn>> shopRunAnswers() {
  using testing::ResponderTurn;
  QHash<QString, QList<ResponderTurn>> table;
  table["digest"] = {ResponderTurn::call("code_read_file", {{"path", "README.md"}}), ResponderTurn::text("A small shop.")};
  table["root"] = {ResponderTurn::call("code_read_file", {{"path", "src/cart.ts"}}), addNodes("layer.l", 12)};
  for (int i = 1; i <= 12; ++i) table["layer.l" + QString::number(i)] = {leaf()};
  table["layer.l1"] = {addNodes("module.m", 2)};
  table["module.m1"] = {addNodes("component.c", 1)};
  table["module.m2"] = {leaf()};
  return table;
}

// A run through the real requester, tools and sandbox over a fixture project, the shop; only the
// model is scripted, answering by the key each question names.
class ShopRunFixture : public RunMapFixture {
 protected:
  ShopRunFixture() {
    fixture.write("src/cart.ts", "export const total = 1;\n");
    fixture.write("README.md", "A shop.\n");
    project = std::make_shared<AnalysisProject>(fixture.root(), localFileSystem(), true, 49'152, std::chrono::seconds(600));
  }

  std::unique_ptr<AnalysisRunEngine> engineOf(const AnalysisLimits& limits) {
    auto builder = std::make_shared<ProjectRequestBuilder>(project);
    auto [made, close] = createExpansionRequester(*project, responder.settings(), builder, responder.client());
    requester = made;
    AnalysisEngineSetup setup;
    setup.request = {.runId = "run-1", .rootPath = fixture.root(), .mapId = "c", .sheetId = "sc", .lens = "architecture",
                     .modelId = responder.settings().model, .rootKind = "system", .rootTitle = "shop — Architecture"};
    setup.limits = limits;
    setup.writer = writerContext("run-1");
    setup.ask = [r = requester](ExpansionTarget target, std::shared_ptr<CancelToken> stop, QString digest, QSet<QString> known) {
      return r->request(std::move(target), std::move(stop), std::move(digest), std::move(known));
    };
    setup.digest = [r = requester, builder](ExpansionTarget target, std::shared_ptr<CancelToken> stop) {
      return askDigest(r, builder, std::move(target), std::move(stop));
    };
    auto engine = std::make_unique<AnalysisRunEngine>(store, histories.queue("c"), journal, std::move(setup));
    QObject::connect(engine.get(), &AnalysisRunEngine::runEvent, [this](const RunEvent& event) { events << event.kind; });
    return engine;
  }

  testing::ProjectFixture fixture;
  testing::AnalysisModelResponder responder;
  std::shared_ptr<AnalysisProject> project;
  std::shared_ptr<ExpansionRequester> requester;
  AnalysisJournal journal{store};
  QList<RunEvent::Kind> events;
};

} // namespace corvane::test
