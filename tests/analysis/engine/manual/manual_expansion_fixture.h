#pragma once

#include "ai/providers/limits/model_limit_key.h"
#include "analysis/engine/manual/manual_expansion.h"
#include "analysis/engine/manual/manual_node.h"
#include "model/commands/undo_histories.h"
#include "row_snapshot.h"
#include "run_names.h"
#include "runtimes/ollama_driver.h"
#include "shop_run_fixture.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

namespace corvane::test {

using testing::ResponderTurn;

// The shop as a real run analysed it (at most 10 children a node), then extended by hand through
// the real requester, tools and sandbox; only the model and its runtime's model list are scripted.
class ManualExpansionFixture : public ShopRunFixture {
 protected:
  void analyseShop() {
    responder.answerByKey(shopRunAnswers());
    const std::unique_ptr<AnalysisRunEngine> engine = engineOf(limitsOf(3, 10));
    awaitTask(engine->start());
  }

  ManualExpansionServices services() {
    return {.database = &store,
            .histories = &histories,
            .aiSettings = [this] { return aiSettings; },
            .runtimeDrivers = &drivers,
            // Learned for this provider, endpoint and model only.
            .learnedLimit = [this](const QString& key) { return key == modelLimitKey(aiSettings) ? learned : std::nullopt; },
            .client = [this] { return responder.client(); },
            .fileSystem = fileSystem,
            .clock = [this] { return clockStart.addSecs(responder.keysAsked().size() > jumpClockAfter ? 86'400 : 0); }};
  }

  ManualPrepareOutcome prepare(const QString& nodeId, std::shared_ptr<CancelToken> stop = CancelToken::create(),
                               const QString& sheetId = QStringLiteral("sc")) {
    return awaitTask(prepareManualExpansion(services(), std::move(stop), QStringLiteral("c"), nodeId, sheetId));
  }

  // The prepared expansion of the node of that key, or null (with a failure) when refused.
  std::shared_ptr<ManualExpansion> ready(const QString& key) {
    ManualPrepareOutcome outcome = prepare(idOf(key));
    if (const auto* refused = std::get_if<ManualExpansionRefused>(&outcome)) {
      ADD_FAILURE() << "refused: " << refused->message.toStdString();
      return nullptr;
    }
    return std::get<ManualExpansionReady>(outcome).expansion;
  }

  // The node of that analysis key on the sheet (the oldest when there are several).
  MapNode nodeOf(const QString& key) {
    for (const MapNode& node : documents.document("c").nodesOnSheet("sc"))
      if (analysisKeyOf(node) == key) return node;
    ADD_FAILURE() << "no node " << key.toStdString();
    return {};
  }
  QString idOf(const QString& key) { return nodeOf(key).id; }
  void rewrite(MapNode node) {
    store.upsertNodes({node.toRow()});
    documents.invalidate("c");
  }

  ManualAnswer ask(ManualExpansion& expansion, std::shared_ptr<CancelToken> stop = CancelToken::create()) {
    return awaitTask(expansion.request(std::move(stop)));
  }
  ManualApplyOutcome apply(ManualExpansion& expansion, const ManualProposals& proposals) {
    return awaitTask(expansion.apply(proposals, NodeMeasurer(), &history("c")));
  }

  int eventsOfKind(const QString& kind) {
    int count = 0;
    for (const AnalysisRunEvent& event : journal.eventsOf("run-1")) count += event.kind == kind ? 1 : 0;
    return count;
  }

  AiSettings aiSettings = responder.settings().copyWith({.loaded = true});
  runtimes::LocalRuntimeDrivers drivers{[] { return std::make_unique<runtimes::OllamaDriver>(); }, [] { return nullptr; }};
  std::optional<ContextLimit> learned;
  std::shared_ptr<const ProjectFileSystem> fileSystem = localFileSystem();
  QDateTime clockStart = QDateTime::currentDateTimeUtc();
  qsizetype jumpClockAfter = 1'000'000;
};

inline nlohmann::json child(const std::string& key, const std::string& title, nlohmann::json evidence, const std::string& detail = "") {
  nlohmann::json node{{"key", key}, {"title", title}, {"evidence", std::move(evidence)}};
  if (!detail.empty()) node["detail"] = detail;
  return node;
}

inline ResponderTurn addChildren(nlohmann::json nodes) { return ResponderTurn::call("map_add_nodes", {{"nodes", std::move(nodes)}}); }

} // namespace corvane::test
