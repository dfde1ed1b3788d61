#pragma once

#include "analysis/engine/run/analysis_session.h"
#include "analysis/runs/actions/analysis_actions.h"
#include "analysis/runs/journal/analysis_providers.h"
#include "analysis/runs/journal/current_analysis.h"
#include "runtimes/ollama_driver.h"
#include "shop_run_fixture.h"
#include "support/await_task.h"
#include "support/sealed_settings.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

namespace corvane {

inline void PrintTo(const AnalysisLimits& limits, std::ostream* out) { *out << limits.toJson().dump() << " maxLevel " << limits.maxLevel; }

} // namespace corvane

namespace corvane::test {

using testing::ResponderTurn;

// What an action handed the engine it had built.
struct BuiltEngine {
  AnalysisLimits limits;
  QStringList earlierRunIds;
  bool reanalysis = false;
  bool everything = false;
  std::optional<ResumePlan> resume;
  QString rootNodeId;
};

// The shop's project in git, its model and the runtime's model list scripted on the loopback
// server, and the analysis actions over the real store, held engine, model registry and settings:
// carrying on runs of map "c" into its sheet "sc".
class CarryOnFixture : public ShopRunFixture {
 protected:
  CarryOnFixture() { responder.answerByKey(shopRunAnswers()); }
  ~CarryOnFixture() override {
    // A session still going finishes before the store goes.
    if (auto* engine = dynamic_cast<AnalysisRunEngine*>(current.engine()); engine && engine->sharedSession())
      awaitTask(engine->sharedSession()->wait());
  }

  AnalysisActionServices services() {
    AnalysisActionServices built;
    built.database = &store;
    built.histories = &histories;
    built.current = &current;
    built.runSummaries = &summaries;
    built.documents = &documents;
    built.jobs = &jobs;
    built.settings = &sealed.tracked;
    built.aiSettings = [this] { return aiSettings; };
    built.runtimeDrivers = &drivers;
    built.learnedLimit = [](const QString&) { return std::nullopt; };
    built.client = [this] { return responder.client(); };
    built.sheetLayout = [this](const QString&, const QString& sheetId) {
      sheetsLaidOut << sheetId;
      return sheetMeasurer;
    };
    // Records what each engine is built from, then builds it as the application does.
    built.engineFactory = [this](AnalysisEngineSource source, AnalysisEngineSetup setup) {
      if (failEngineFactory) throw std::runtime_error("no engine today");
      BuiltEngine seen{setup.limits, {}, setup.reanalysis, setup.everything, setup.resume, source.rootNodeId};
      for (const AnalysisRunSnapshot& earlier : setup.earlierRuns) seen.earlierRunIds << earlier.run.id;
      built_ << seen;
      return createAnalysisEngine(store, histories.queue(setup.request.mapId), std::move(source), std::move(setup));
    };
    return built;
  }

  ActionOutcome carryOn(const std::optional<QString>& sheetId = std::nullopt) { return awaitTask(actions.carryOn("c", sheetId)); }
  // The engine a carry-on set going, its session run to its end.
  std::shared_ptr<AnalysisRunEngine> startedEngine(const ActionOutcome& outcome) {
    const auto* started = std::get_if<StartedAnalysis>(&outcome);
    if (!started) {
      ADD_FAILURE() << "refused: " << std::get<ActionRefused>(outcome).message.toStdString();
      return nullptr;
    }
    awaitTask(started->engine->sharedSession()->wait());
    return started->engine;
  }
  static QString refusalText(const ActionOutcome& outcome) {
    const ActionRefused* refused = refusalOf(outcome);
    return refused ? refused->message : QStringLiteral("<started>");
  }
  const QList<BuiltEngine>& built() const { return built_; }

  // The node of that analysis key on the sheet.
  QString idOf(const QString& key) {
    for (const MapNode& node : documents.document("c").nodesOnSheet("sc"))
      if (analysisKeyOf(node) == key) return node.id;
    return {};
  }

  // Stores a run of the shop on map "c" into sheet "sc", finished and rooted on node "R", as `edit`
  // leaves the run and its root.
  AnalysisRun storeShopRun(const QString& id, qint64 startedMs,
                           const std::function<void(AnalysisRun&, AnalysisRunNode&)>& edit = {}) {
    AnalysisRun run;
    run.id = id;
    run.mapId = "c";
    run.sheetId = "sc";
    run.rootPath = fixture.root();
    run.perspective = "architecture";
    run.modelId = aiSettings.model;
    run.maxLevel = 2;
    run.startedAt = QDateTime::fromMSecsSinceEpoch(startedMs);
    AnalysisRunNode root;
    root.key = "root";
    root.kind = "system";
    root.title = "shop \u2014 Architecture";
    root.mapNodeId = "R";
    if (edit) edit(run, root);
    journal.createRun(run, root);
    return run;
  }

  AiJobRegistry jobs;
  CurrentAnalysis current;
  RunSummaryProvider summaries{store, current};
  SealedSettings sealed;
  AiSettings aiSettings = responder.settings().copyWith({.loaded = true});
  runtimes::LocalRuntimeDrivers drivers{[] { return std::make_unique<runtimes::OllamaDriver>(); }, [] { return nullptr; }};
  bool failEngineFactory = false;
  // The measurer of the sheets' canvases, and the sheets it was asked for.
  NodeMeasurer sheetMeasurer;
  QStringList sheetsLaidOut;
  // A job of another kind holding the model.
  std::optional<AiJobLease> chat;
  AnalysisActions actions{services()};

 private:
  QList<BuiltEngine> built_;
};

} // namespace corvane::test
