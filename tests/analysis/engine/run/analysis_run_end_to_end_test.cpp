#include "analysis/engine/folder/local_file_system.h"
#include "analysis/engine/run/create_analysis_engine.h"
#include "analysis/runs/journal/analysis_journal.h"
#include "analysis_model_responder.h"
#include "project_fixture.h"
#include "run_map_fixture.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::AnalysisModelResponder;
using testing::ProjectFixture;
using testing::ResponderTurn;

// Children "<prefix>1" … "<prefix>count", titled "T1" …, each citing `cited`.
ResponderTurn addNodes(const QString& prefix, int count, const QString& cited = "src/cart.ts") {
  json nodes = json::array();
  for (int i = 1; i <= count; ++i)
    nodes.push_back({{"key", (prefix + QString::number(i)).toStdString()},
                     {"title", "T" + std::to_string(i)},
                     {"evidence", {cited.toStdString()}}});
  return ResponderTurn::call("map_add_nodes", {{"nodes", nodes}});
}

// A turn reading the files the children cite, then the children "T1" …, each citing its file.
QList<ResponderTurn> readAndAdd(const QList<std::pair<QString, QString>>& keysAndFiles) {
  std::vector<std::pair<QString, json>> reads;
  json nodes = json::array();
  int i = 0;
  for (const auto& [key, file] : keysAndFiles) {
    if (std::none_of(reads.cbegin(), reads.cend(), [&](const auto& read) { return read.second["path"] == file.toStdString(); }))
      reads.push_back({"code_read_file", {{"path", file.toStdString()}}});
    nodes.push_back({{"key", key.toStdString()}, {"title", "T" + std::to_string(++i)}, {"evidence", {file.toStdString()}}});
  }
  return {ResponderTurn::calls(reads), ResponderTurn::call("map_add_nodes", {{"nodes", nodes}})};
}

ResponderTurn leaf() { return ResponderTurn::call("map_declare_leaf", {{"reason", "Nothing below."}}); }

AnalysisLimits limitsOf(std::int64_t maxLevel, std::int64_t maxChildren) {
  AnalysisLimits limits;
  limits.maxLevel = maxLevel;
  limits.maxChildrenPerNode = maxChildren;
  return limits;
}

// A run made the way the actions make one (createAnalysisEngine: the real requester, tools and
// sandbox over the shop project in git) into a map whose root the test wrote; only the model is
// scripted, answering by the key each question names.
class RunEndToEndTest : public RunMapFixture {
 protected:
  RunEndToEndTest() : commits(testing::writeShopProject(fixture)) {}

  // A fresh project for each session, as each action prepares its own.
  std::unique_ptr<AnalysisRunEngine> engineOf(const AnalysisLimits& limits, const QString& runId = "run-1",
                                              const QDateTime& startedAt = QDateTime::fromString(kRunAt, Qt::ISODateWithMs),
                                              QList<AnalysisRunSnapshot> earlierRuns = {}) {
    project = std::make_shared<AnalysisProject>(fixture.root(), localFileSystem(), true, 49'152, 600s);
    AnalysisEngineSetup setup;
    setup.request = {.runId = runId, .rootPath = fixture.root(), .mapId = "c", .sheetId = "sc", .lens = "architecture",
                     .modelId = responder.settings().model, .rootKind = "system", .rootTitle = "shop — Architecture"};
    setup.limits = limits;
    setup.stamper = std::make_shared<EvidenceStamper>(openProjectSandbox(fixture.root(), localFileSystem()));
    setup.reanalysis = !earlierRuns.isEmpty();
    setup.earlierRuns = std::move(earlierRuns);
    AnalysisEngineSource source{.project = project, .client = responder.client(), .settings = responder.settings(),
                                .rootNodeId = "R", .startedAt = startedAt};
    auto engine = createAnalysisEngine(store, histories.queue("c"), std::move(source), std::move(setup));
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

  ProjectFixture fixture;
  testing::ShopCommits commits;
  AnalysisModelResponder responder;
  std::shared_ptr<AnalysisProject> project;
  AnalysisJournal journal{store};
  QList<RunEvent::Kind> events;
};

TEST_F(RunEndToEndTest, TheModelsAnswersBecomeTwoLevelsOfTheMapUnderTheCap) {
  QHash<QString, QList<ResponderTurn>> table;
  table["digest"] = {ResponderTurn::call("code_read_file", {{"path", "README.md"}}), ResponderTurn::text("A small shop.")};
  table["root"] = {ResponderTurn::call("code_read_file", {{"path", "src/cart.ts"}}), addNodes("layer.l", 12)};
  for (int i = 1; i <= 12; ++i) table["layer.l" + QString::number(i)] = {leaf()};
  table["layer.l1"] = {addNodes("module.m", 2)};
  table["module.m1"] = {addNodes("component.c", 1)};
  table["module.m2"] = {leaf()};
  responder.answerByKey(table);
  const std::unique_ptr<AnalysisRunEngine> engine = engineOf(limitsOf(3, 10));
  const RunOutcome outcome = awaitTask(engine->start());

  EXPECT_EQ(outcome.state, AnalysisRunState::finished);
  EXPECT_FALSE(outcome.complete);
  QStringList expected{"digest", "root"};
  for (int i = 1; i <= 10; ++i) expected << "layer.l" + QString::number(i);
  expected << "module.m1" << "module.m2";
  EXPECT_EQ(responder.keysAsked(), expected) << "levels 1 and 2 are asked in order, level 3 never";

  const MapDocument shown = documents.document("c");
  QHash<QString, QString> keyOfId;
  QHash<QString, MapNode> byKey;
  for (const MapNode& node : shown.nodes)
    if (const auto key = analysisKeyOf(node)) {
      keyOfId.insert(node.id, *key);
      byKey.insert(*key, node);
    }
  EXPECT_EQ(byKey.size(), 1 + 10 + 2 + 1);
  EXPECT_FALSE(byKey.contains("layer.l11"));
  EXPECT_EQ(byKey.value("root").attributeValue(analysis_attribute::truncated), "2");
  EXPECT_EQ(keyOfId.value(*byKey.value("module.m2").parentId), "layer.l1");
  EXPECT_EQ(keyOfId.value(*byKey.value("component.c1").parentId), "module.m1");
  EXPECT_EQ(byKey.value("layer.l3").text, "T3");
  EXPECT_EQ(journal.runById("run-1")->state, AnalysisRunState::finished);
  EXPECT_EQ(journal.runById("run-1")->digest, "A small shop.");

  // Title, parent key and every analysis attribute, by key.
  QMap<QString, QString> golden;
  for (const auto& [key, node] : byKey.asKeyValueRange()) {
    QStringList attributes;
    for (const NodeAttribute& attribute : node.attributes)
      if (attribute.key.startsWith("cvx.analysis"))
        attributes << attribute.key.mid(12) + "=" + attribute.value;
    attributes.sort();
    golden.insert(key, node.text + " < " + (node.parentId ? keyOfId.value(*node.parentId) : "none") + " " + attributes.join(' '));
  }
  // Only a module has a role of its own on the map. The hash holds the first 8 hex digits of the
  // SHA-1 of each field the analysis wrote, which tells a later run what the user has changed.
  const QHash<QString, QString> titleHash{{"T1", "e2398779"}, {"T2", "f8cf5510"}, {"T3", "101beb6f"}, {"T4", "0a80409a"},
                                          {"T5", "a39d900d"}, {"T6", "ee77495c"}, {"T7", "98b8503f"}, {"T8", "f4e82d58"},
                                          {"T9", "d9e9a583"}, {"T10", "66c4ace7"}};
  // The detail the model left empty holds the evidence line; the note is empty; the parent by key.
  const QHash<QString, QString> parentHash{{"root", "dc76e9f0"}, {"layer.l1", "4c15cf2f"}, {"module.m1", "75f70892"}};
  const auto hashOf = [&](const QString& title, const QString& parent) {
    return "t:" + titleHash[title] + ";d:9da1d07c;n:da39a3ee;p:" + parentHash[parent];
  };
  const QString kept = " Evidence=[\"src/cart.ts\"] Hash=%3 Key=%1%2 RunAt=" + kRunAt + " RunId=run-1";
  QMap<QString, QString> expectedShape;
  expectedShape.insert("root", "shop — Architecture < none Key=root Truncated=2");
  for (int i = 1; i <= 10; ++i) {
    const QString title = "T" + QString::number(i);
    expectedShape.insert("layer.l" + QString::number(i), title + " < root" + kept.arg("layer.l" + QString::number(i), "", hashOf(title, "root")));
  }
  for (int i = 1; i <= 2; ++i) {
    const QString title = "T" + QString::number(i);
    expectedShape.insert("module.m" + QString::number(i),
                         title + " < layer.l1" + kept.arg("module.m" + QString::number(i), " Role=service", hashOf(title, "layer.l1")));
  }
  expectedShape.insert("component.c1", "T1 < module.m1" + kept.arg("component.c1", "", hashOf("T1", "module.m1")));
  EXPECT_EQ(golden, expectedShape);

  using K = RunEvent::Kind;
  QList<K> expectedEvents{K::runStarted, K::digestStarted, K::digestDone};
  for (int i = 0; i < 13; ++i) expectedEvents << K::nodeStarted << K::nodeDone;
  expectedEvents << K::runEnded;
  EXPECT_EQ(events, expectedEvents);
  QStringList kinds;
  for (const AnalysisRunEvent& event : journal.eventsOf("run-1")) kinds << event.kind;
  EXPECT_EQ(kinds, (QStringList{"nodesAdded", "marked", "nodesAdded", "nodesAdded"}));
  QStringList rowKeys;
  // Named: a loop over a member of the temporary the read returns would outlive it.
  const std::optional<AnalysisRunSnapshot> run = journal.readRun("run-1");
  ASSERT_TRUE(run);
  for (const AnalysisRunNode& node : run->nodes) rowKeys << node.key;
  EXPECT_EQ(rowKeys, QStringList(expected.mid(1)) << "component.c1") << "run rows in position order";
}

TEST_F(RunEndToEndTest, AnalysedAgainAfterACheckoutAsksOnlyWhatTheChangedFileReaches) {
  QHash<QString, QList<ResponderTurn>> table;
  table["digest"] = {ResponderTurn::call("code_read_file", {{"path", "README.md"}}), ResponderTurn::text("A small shop.")};
  table["root"] = readAndAdd({{"layer.l1", "src/cart.ts"}, {"layer.l2", "src/api.ts"}, {"layer.l3", "src/stock.ts"}});
  table["layer.l1"] = readAndAdd({{"module.m1", "src/cart.ts"}, {"module.m2", "src/pay.ts"}});
  table["layer.l2"] = {leaf()};
  table["layer.l3"] = {leaf()};
  table["module.m1"] = readAndAdd({{"component.c1", "src/cart.ts"}});
  table["module.m2"] = {leaf()};
  responder.answerByKey(table);
  const RunOutcome first = awaitTask(engineOf(limitsOf(3, 10))->start());
  ASSERT_EQ(first.state, AnalysisRunState::finished);
  ASSERT_TRUE(first.complete);
  std::optional<AnalysisRunSnapshot> earlier = journal.readRun("run-1");
  ASSERT_TRUE(earlier);
  QHash<QString, AnalysisRunNode> stored;
  for (const AnalysisRunNode& node : earlier->nodes) stored.insert(node.key, node);
  EXPECT_EQ(stored.value("layer.l1").evidenceStamps.keys(), QStringList({"src/cart.ts", "src/pay.ts"}))
      << "a node's stamps cover the files its children cite";
  EXPECT_EQ(stored.value("module.m2").evidenceStamps.value("src/pay.ts").size, 22);

  // Meanwhile the user retitles a module and drags a layer under the layer above the changed file.
  QHash<QString, MapNode> byKey = shownByKey();
  db().execute("UPDATE nodes SET node_text = 'Totals (mine)' WHERE id = ?", {byKey.value("module.m1").id});
  db().execute("UPDATE nodes SET parent_id = ? WHERE id = ?", {byKey.value("layer.l1").id, byKey.value("layer.l3").id});
  fixture.checkout(commits.payResized);

  responder.answerByKey(table);  // each key's turns from the first again
  const qsizetype askedBefore = responder.keysAsked().size();
  const RunOutcome again = awaitTask(
      engineOf(limitsOf(3, 10), "run-2", QDateTime::fromString("2027-01-02T00:00:00.000Z", Qt::ISODateWithMs), {*earlier})->start());
  EXPECT_EQ(again.state, AnalysisRunState::finished);
  EXPECT_EQ(responder.keysAsked().mid(askedBefore), QStringList({"digest", "layer.l1", "module.m2"}))
      << "only the node citing the file and the parent whose stamps cover it";
  EXPECT_EQ(again.reusedKeys, QStringList({"root", "layer.l2", "layer.l3", "module.m1"}));

  byKey = shownByKey();
  EXPECT_EQ(byKey.size(), 7) << "each key once";
  EXPECT_EQ(byKey.value("module.m1").text, "Totals (mine)");
  EXPECT_EQ(keyOfParent(byKey, "layer.l3"), "layer.l1") << "the dragged node stays where the user put it";
  for (const MapNode& node : byKey) EXPECT_FALSE(node.attributeValue(analysis_attribute::stale)) << node.text.toStdString();
  EXPECT_EQ(byKey.value("root").attributeValue(analysis_attribute::runId), "run-2");
  EXPECT_EQ(byKey.value("root").attributeValue(analysis_attribute::runAt), "2027-01-02T00:00:00.000Z");
  const QList<AnalysisRunEvent> journalled = journal.eventsOf("run-2");
  ASSERT_FALSE(journalled.isEmpty());
  EXPECT_EQ(journalled.first().kind, "reanalysis");
  EXPECT_EQ(journalled.first().payload.dump(), R"({"basedOn":["run-1"],"everything":false})");
  const std::optional<AnalysisRunSnapshot> run = journal.readRun("run-2");
  ASSERT_TRUE(run);
  QHash<QString, AnalysisRunNode> rows;
  for (const AnalysisRunNode& node : run->nodes) rows.insert(node.key, node);
  EXPECT_EQ(rows.value("module.m2").evidenceStamps.value("src/pay.ts").size, 47) << "stamped again as it is now";
  EXPECT_EQ(rows.value("root").evidenceStamps, stored.value("root").evidenceStamps) << "a reused node keeps its stamps";
}

} // namespace
} // namespace corvane::test
