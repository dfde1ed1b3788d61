#pragma once

#include "analysis/runs/journal/analysis_journal.h"
#include "analysis_model_responder.h"
#include "model_session.h"
#include "project_fixture.h"
#include "run_map_fixture.h"

#include <nlohmann/json.hpp>

#include <QDateTime>

#include <algorithm>
#include <memory>

namespace corvane::test {

// A turn reading the files the children cite, then the children "T1" …, each citing its file.
inline QList<testing::ResponderTurn> readAndAdd(const QList<std::pair<QString, QString>>& keysAndFiles) {
  std::vector<std::pair<QString, nlohmann::json>> reads;
  nlohmann::json nodes = nlohmann::json::array();
  int i = 0;
  for (const auto& [key, file] : keysAndFiles) {
    if (std::none_of(reads.cbegin(), reads.cend(), [&](const auto& read) { return read.second["path"] == file.toStdString(); }))
      reads.push_back({"code_read_file", {{"path", file.toStdString()}}});
    nodes.push_back({{"key", key.toStdString()}, {"title", "T" + std::to_string(++i)}, {"evidence", {file.toStdString()}}});
  }
  return {testing::ResponderTurn::calls(reads), testing::ResponderTurn::call("map_add_nodes", {{"nodes", nodes}})};
}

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

// A run made the way the actions make one (createAnalysisEngine: the real requester, tools and
// sandbox over the shop project in git) into a map whose root the test wrote; only the model is
// scripted, answering by the key each question names.
class ShopRunFixture : public RunMapFixture {
 protected:
  ShopRunFixture() : commits(testing::writeShopProject(fixture)) {}

  // A fresh project for each session, as each action prepares its own.
  std::unique_ptr<AnalysisRunEngine> engineOf(const AnalysisLimits& limits, const QString& runId = "run-1",
                                              const QDateTime& startedAt = QDateTime::fromString(kRunAt, Qt::ISODateWithMs),
                                              QList<AnalysisRunSnapshot> earlierRuns = {}) {
    ModelSession session = modelSession(fixture.root(), responder.settings(), responder.client());
    project = session.source.project;
    session.source.startedAt = startedAt;
    session.setup.request.runId = runId;
    session.setup.limits = limits;
    session.setup.stamper = std::make_shared<EvidenceStamper>(openProjectSandbox(fixture.root(), localFileSystem()));
    session.setup.reanalysis = !earlierRuns.isEmpty();
    session.setup.earlierRuns = std::move(earlierRuns);
    auto engine = sessionEngine(store, histories.queue("c"), std::move(session));
    QObject::connect(engine.get(), &AnalysisRunEngine::runEvent, [this](const RunEvent& event) { events << event.kind; });
    return engine;
  }

  // The analysed nodes as the map's provider shows them, by key.
  QHash<QString, MapNode> shownByKey() {
    QHash<QString, MapNode> byKey;
    for (const MapNode& node : documents.document("c").nodes)
      if (const auto key = analysisKeyOf(node)) byKey.insert(*key, node);
    return byKey;
  }
  QString keyOfParent(const QHash<QString, MapNode>& byKey, const QString& key) {
    const std::optional<QString> parentId = byKey.value(key).parentId;
    for (const MapNode& node : byKey)
      if (parentId && node.id == *parentId) return analysisKeyOf(node).value_or("");
    return "none";
  }

  testing::ProjectFixture fixture;
  testing::ShopCommits commits;
  testing::AnalysisModelResponder responder;
  std::shared_ptr<AnalysisProject> project;
  AnalysisJournal journal{store};
  QList<RunEvent::Kind> events;
};

} // namespace corvane::test
