/*
 * Checks how the analysis journal stores runs, their nodes and their events, and what the readers
 * make of those rows. The fixture supplies the store with its database, a journal over it and the
 * holder of the current engine. Small edge cases sit in a table and run as one parameterised test,
 * while longer sequences have tests of their own. Refused writes follow one pattern: take a copy
 * of the journal's rows, provoke the error, then compare the rows, which shows that nothing was
 * half written.
 */
#include "analysis/runs/journal/analysis_journal.h"
#include "analysis/runs/journal/run_events.h"
#include "analysis/runs/journal/run_readings.h"
#include "held_engine_stand_in.h"
#include "journal_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace corvane::test {
namespace {

using ::testing::HasSubstr;

// Returns the message of the expected error. If nothing is thrown, it records a failure and
// returns a null string, so the caller's comparison fails as well. An exception of another type
// passes through and fails the test.
template <class Error, class F>
QString errorOf(F&& run) {
  try {
    run();
  } catch (const Error& error) {
    return error.message();
  }
  ADD_FAILURE() << "no error of the expected type";
  return {};
}

// The space after the table name makes the match exact, so a table whose name merely begins with
// the same letters is not counted.
QStringList inserts(const QStringList& statements, const QString& table) {
  QStringList found;
  for (const QString& sql : statements)
    if (sql.startsWith(QStringLiteral("INSERT INTO ") + table + u' ')) found << sql;
  return found;
}

// Writes the text straight into the column, so a test can store shapes that a reader has to turn
// down.
void setAttributes(JournalFixture& f, const QString& nodeId, const QString& json) {
  f.db().execute(QStringLiteral("UPDATE nodes SET attributes_json = ? WHERE id = ?"), {json, nodeId});
}

// The check gets the fixture as an argument because the table is built outside any test class. The
// name becomes part of the test's name, so it must be unique and hold only characters that
// GoogleTest accepts there.
struct JournalCase {
  const char* name;
  std::function<void(JournalFixture&)> check;
};

const JournalCase kCases[] = {
    {"CreatingARunTwiceFailsTheSecondTime",
     [](JournalFixture& f) {
       f.createRun("r1");
       const auto before = f.journalRows();
       AnalysisRun again = JournalFixture::runOf("r1");
       // A changed model makes an overwrite visible: were the second call to replace the row, the
       // comparison of rows below would fail.
       again.modelId = "other";
       EXPECT_EQ(errorOf<StateError>([&] { f.journal.createRun(again, JournalFixture::rootNode()); }),
                 "The analysis run \"r1\" already exists.");
       EXPECT_EQ(f.journalRows(), before);
     }},
    {"CreatingARunForADeletedMapFailsAndInsertsNothing",
     [](JournalFixture& f) {
       // The map goes first, so creating the run has nothing to attach to. Both tables are counted
       // because a run is stored together with its root node.
       f.store.deleteMap("m1");
       EXPECT_EQ(errorOf<AnalysisMapGoneError>([&] { f.createRun("r1"); }), "The map of the analysis run \"r1\" is gone.");
       EXPECT_EQ(f.count("analysis_runs"), 0);
       EXPECT_EQ(f.count("analysis_run_nodes"), 0);
     }},
    {"EmptyLimitsTakeTheJournalDefaultsOrStayNull",
     [](JournalFixture& f) {
       // A second journal over the same store, with its own sheet, language and limits. The run
       // brings neither sheet nor limits, so the stored row must show the defaults of the journal
       // that wrote it, though another journal reads it back.
       AnalysisJournal engineJournal(f.store, QStringLiteral("m1-s1"), QStringLiteral("de"), {{"maxAttempts", 2}});
       AnalysisRun run = JournalFixture::runOf("r1", 1, std::nullopt);
       engineJournal.createRun(run, JournalFixture::rootNode());
       const AnalysisRun stored = *f.journal.runById("r1");
       EXPECT_EQ(stored.limits, (RunLimits{{"maxAttempts", 2}}));
       EXPECT_EQ(stored.sheetId, "m1-s1");
       EXPECT_EQ(stored.language, "de");
       f.createRun("r2");
       // The fixture's journal has no default limits, so the column stays NULL instead of holding
       // an empty object.
       EXPECT_TRUE(sql::isNull(f.value("SELECT limits_json FROM analysis_runs WHERE id = 'r2'")));
       run = JournalFixture::runOf("r3");
       // Limits of the run's own replace the defaults as a whole: maxAttempts must not be merged
       // in beside maxChildrenPerNode.
       run.limits = {{"maxChildrenPerNode", 5}};
       engineJournal.createRun(run, JournalFixture::rootNode());
       EXPECT_EQ(f.journal.runById("r3")->limits, run.limits);
     }},
    {"AnExpansionWithoutChildrenUpdatesTheNodeAndTheRun",
     [](JournalFixture& f) {
       f.createRun("r1");
       AnalysisRunNode root = JournalFixture::rootNode().copyWith({.status = AnalysisNodeStatus::leaf, .attempts = 1});
       root.leafReason = "nothing beneath";
       // The last value says whether the record counts as a request. The first call adds a request
       // and 300 bytes, the second only 20 bytes, so node and run end at 320 bytes and the run at
       // one request.
       f.journal.recordExpansion("r1", {root, {}, 300, true});
       f.journal.recordExpansion("r1", {root, {}, 20, false});
       const auto snapshot = *f.journal.readRun("r1");
       EXPECT_EQ(snapshot.nodes.size(), 1);
       EXPECT_EQ(snapshot.nodes[0].status, AnalysisNodeStatus::leaf);
       EXPECT_EQ(snapshot.nodes[0].leafReason, "nothing beneath");
       EXPECT_EQ(snapshot.nodes[0].bytesRead, 320);
       EXPECT_EQ(snapshot.run.requests, 1);
       EXPECT_EQ(snapshot.run.bytesRead, 320);
       EXPECT_EQ(f.value("SELECT node_count FROM analysis_runs"), sql::SqlValue(qint64(1)));
     }},
    {"TwoChildrenWithOneKeyAreRefusedNamingTheSecond",
     [](JournalFixture& f) {
       f.createRun("r1");
       const auto before = f.journalRows();
       // Neither twin is stored yet, so the clash lies within one batch and not with an existing
       // row. The update of the root belongs to the same write and must be undone too.
       const QList<AnalysisRunNode> twins{JournalFixture::childOf("root", "layer.a", 1), JournalFixture::childOf("root", "layer.a", 1)};
       EXPECT_EQ(errorOf<StateError>([&] { f.journal.recordExpansion("r1", {JournalFixture::rootNode(), twins, 10, true}); }),
                 "The analysis run \"r1\" already has a node \"layer.a\".");
       EXPECT_EQ(f.journalRows(), before);
     }},
    {"ChildrenAreNumberedFromTheStoredNodeCount",
     [](JournalFixture& f) {
       f.createRun("r1");
       f.journal.recordExpansion("r1", {JournalFixture::rootNode(),
                                        {JournalFixture::childOf("root", "a", 1), JournalFixture::childOf("root", "b", 1)}, 0, true});
       // The run holds three nodes by now, the root and two children, so the next child gets
       // position 3. Positions run through the whole run and do not restart under each parent.
       f.journal.recordExpansion("r1", {JournalFixture::childOf("root", "a", 1), {JournalFixture::childOf("a", "a.x", 2)}, 0, true});
       QStringList order;
       for (const auto& row : f.rows("SELECT node_key, position FROM analysis_run_nodes ORDER BY position"))
         order << std::get<QString>(row["node_key"]) + u'@' + QString::number(std::get<qint64>(row["position"]));
       EXPECT_EQ(order, QStringList({"root@0", "a@1", "b@2", "a.x@3"}));
       EXPECT_EQ(f.value("SELECT node_count FROM analysis_runs"), sql::SqlValue(qint64(4)));
     }},
    {"OneHundredTwentyChildrenTakeThreeInserts",
     [](JournalFixture& f) {
       f.createRun("r1");
       QList<AnalysisRunNode> children;
       for (int i = 0; i < 120; ++i) children << JournalFixture::childOf("root", QStringLiteral("c%1").arg(i, 3, 10, QChar(u'0')), 1);
       // Rows go in slices of 50, so 120 children need 50 + 50 + 20.
       const QStringList issued = f.statementsOf([&] { f.journal.recordExpansion("r1", {JournalFixture::rootNode(), children, 0, true}); });
       const QStringList nodeInserts = inserts(issued, "analysis_run_nodes");
       // A failed ASSERT leaves this lambda at once, which keeps the indexing below from reaching
       // past the end of the list.
       ASSERT_EQ(nodeInserts.size(), 3);
       // Each inserted row opens one group of placeholders, so counting the openings counts the
       // rows in the statement.
       EXPECT_EQ(nodeInserts[0].count("(?, "), 50);
       EXPECT_EQ(nodeInserts[1].count("(?, "), 50);
       EXPECT_EQ(nodeInserts[2].count("(?, "), 20);
       // Positions must run on across the slices without gaps or repeats. The level condition
       // leaves out the root at position 0.
       EXPECT_EQ(f.value("SELECT MIN(position) || '-' || MAX(position) || '-' || COUNT(*) FROM analysis_run_nodes WHERE level = 1"),
                 sql::SqlValue(QStringLiteral("1-120-120")));
     }},
    {"AStopReasonSurvivesOnlyAStoppedEnd",
     [](JournalFixture& f) {
       f.createRun("r1");
       f.createRun("r2");
       // Both runs get the same stop reason, so what differs afterwards comes from the way each
       // one ends: finishing clears it, stopping keeps it beside the failure.
       for (const char* id : {"r1", "r2"}) f.journal.setStopReason(id, AnalysisStopReason::readLimit);
       f.journal.endRun("r1", AnalysisRunState::finished, true, std::nullopt);
       f.journal.endRun("r2", AnalysisRunState::stopped, false, ExpansionFailure::budget);
       const AnalysisRun finished = *f.journal.runById("r1");
       const AnalysisRun stopped = *f.journal.runById("r2");
       EXPECT_EQ(finished.stopReason, std::nullopt);
       EXPECT_TRUE(finished.complete);
       EXPECT_TRUE(finished.endedAt.has_value());
       EXPECT_EQ(stopped.stopReason, AnalysisStopReason::readLimit);
       EXPECT_EQ(stopped.failure, ExpansionFailure::budget);
     }},
    {"ARestartPlacesPendingAndBeyondDepthNodesAgain",
     [](JournalFixture& f) {
       f.createRun("r1");
       QList<AnalysisRunNode> children;
       const AnalysisNodeStatus statuses[] = {AnalysisNodeStatus::pending,  AnalysisNodeStatus::beyondDepth, AnalysisNodeStatus::expanded,
                                              AnalysisNodeStatus::leaf,     AnalysisNodeStatus::failed,      AnalysisNodeStatus::incomplete};
       // Every status is tried below, at and above the depth limits used later. All the nodes hang
       // directly from the root; only their stored level matters here.
       for (int level : {1, 3, 4})
         for (const AnalysisNodeStatus status : statuses)
           children << JournalFixture::childOf("root", QStringLiteral("%1.%2").arg(enumName(status)).arg(level), level, status);
       f.journal.recordExpansion("r1", {JournalFixture::rootNode(), children, 0, true});
       f.journal.endRun("r1", AnalysisRunState::failed, false, ExpansionFailure::error);
       const auto statusesAfter = [&](int maxLevel) {
         f.journal.restartRun("r1", maxLevel);
         QStringList found;
         // Skips the root, which is the first node of the run.
         for (const AnalysisRunNode& node : f.journal.readRun("r1")->nodes.mid(1)) found << node.key + u'=' + enumName(node.status);
         return found;
       };
       // With a limit of 4, waiting nodes on levels 1 and 3 become pending and those on level 4
       // beyondDepth, whichever of the two they were before. The other four statuses stay as they
       // are.
       EXPECT_EQ(statusesAfter(4),
                 QStringList({"pending.1=pending", "beyondDepth.1=pending", "expanded.1=expanded", "leaf.1=leaf", "failed.1=failed",
                              "incomplete.1=incomplete", "pending.3=pending", "beyondDepth.3=pending", "expanded.3=expanded",
                              "leaf.3=leaf", "failed.3=failed", "incomplete.3=incomplete", "pending.4=beyondDepth",
                              "beyondDepth.4=beyondDepth", "expanded.4=expanded", "leaf.4=leaf", "failed.4=failed",
                              "incomplete.4=incomplete"}));
       // The run is already running again at this point, and a smaller limit still applies: the
       // nodes on level 3 that had just become pending go back to beyondDepth.
       EXPECT_THAT(statusesAfter(2), ::testing::IsSupersetOf({QString("pending.1=pending"), QString("beyondDepth.1=pending"),
                                                              QString("pending.3=beyondDepth"), QString("beyondDepth.3=beyondDepth"),
                                                              QString("expanded.3=expanded"), QString("failed.3=failed")}));
       // A restart also wipes the traces of the failed end, so the failure and the end time must
       // be empty again.
       const AnalysisRun run = *f.journal.runById("r1");
       EXPECT_EQ(run.state, AnalysisRunState::running);
       EXPECT_EQ(run.maxLevel, 2);
       EXPECT_EQ(run.failure, std::nullopt);
       EXPECT_EQ(run.endedAt, std::nullopt);
     }},
    {"NoKindsAskForNoEvent",
     [](JournalFixture& f) {
       f.createRun("r1");
       f.journal.appendEvents("r1", {resumedEvent()});
       // The answer is known without asking the database, so no statement may be issued at all.
       // The next line proves that the run does have an event to find.
       EXPECT_EQ(f.statementsOf([&] { EXPECT_EQ(f.journal.lastEventOfKinds("r1", {}), std::nullopt); }), QStringList());
       EXPECT_EQ(f.journal.lastEventOfKinds("r1", {run_event_kind::resumed})->kind, run_event_kind::resumed);
     }},
    {"TheLastOfDismissedAndResumedDecidesTheBanner",
     [](JournalFixture& f) {
       f.createRun("r1");
       // Events of one call keep their order, so the resumption counts as the later one and the
       // banner shows again. Dismissing it once more turns that round.
       f.journal.appendEvents("r1", {bannerDismissedEvent(), resumedEvent()});
       EXPECT_FALSE(readRunSummary(f.store, f.current, "m1", std::nullopt)->bannerDismissed);
       f.journal.appendEvents("r1", {bannerDismissedEvent()});
       EXPECT_TRUE(readRunSummary(f.store, f.current, "m1", std::nullopt)->bannerDismissed);
     }},
    {"ARunningRunIsGoingOnlyWhileTheHeldEngineRunsIt",
     [](JournalFixture& f) {
       f.createRun("r1");
       f.journal.recordExpansion("r1", {JournalFixture::rootNode().copyWith({.status = AnalysisNodeStatus::expanded}),
                                        {JournalFixture::childOf("root", "a", 1), JournalFixture::childOf("root", "b", 3),
                                         JournalFixture::childOf("root", "c", 1, AnalysisNodeStatus::failed),
                                         JournalFixture::childOf("root", "d", 1, AnalysisNodeStatus::leaf)},
                                        0, true});
       // Read afresh at each call, since both the stored rows and the state of the engine enter
       // into it.
       const auto standing = [&] { return readRunSummary(f.store, f.current, "m1", std::nullopt)->standing; };
       // The stored state says running, but no engine is held. This is what a run looks like when
       // its program ended in the middle of it.
       EXPECT_EQ(standing(), AnalysisRunStanding::interrupted);
       // An engine at work on the same map but for another run must not make r1 look alive.
       const auto other = std::make_shared<HeldEngineStandIn>("r0", "m1");
       f.current.take(other);
       other->start();
       EXPECT_EQ(standing(), AnalysisRunStanding::interrupted);
       f.current.drop(other.get());
       const auto engine = std::make_shared<HeldEngineStandIn>("r1", "m1");
       f.current.take(engine);
       EXPECT_EQ(standing(), AnalysisRunStanding::interrupted);  // not started
       engine->start();
       EXPECT_EQ(standing(), AnalysisRunStanding::going);
       const AnalysisRunSummary summary = *readRunSummary(f.store, f.current, "m1", std::nullopt);
       EXPECT_EQ(summary.nodeCount, 5);
       EXPECT_EQ(summary.openNodeCount, 2);  // a and c; b is at the depth limit, d a leaf
       // The engine is still held after its end, so being held is not enough: it must also be
       // running.
       engine->end();
       EXPECT_EQ(standing(), AnalysisRunStanding::interrupted);
     }},
    {"TheOverviewTellsRevertedOnlyLenses",
     [](JournalFixture& f) {
       f.createRun("r1", 1, "m1-s0");
       // The lens has just one run and that is reverted, so no sheet has the lens, yet the run
       // remains the latest one.
       f.journal.recordReverted("r1");
       auto overview = *readMapAnalysisOverview(f.store, "m1");
       EXPECT_TRUE(overview.lensBySheet.isEmpty());
       EXPECT_EQ(overview.revertedOnlyLenses, std::set{AnalysisLens::architecture});
       EXPECT_EQ(overview.latestRun.id, "r1");
       // One run that is not reverted, even on another sheet, takes the lens out of the
       // reverted-only set.
       f.createRun("r2", 2, "m1-s1");
       overview = *readMapAnalysisOverview(f.store, "m1");
       EXPECT_EQ(overview.lensBySheet, (QHash<QString, AnalysisLens>{{"m1-s1", AnalysisLens::architecture}}));
       EXPECT_TRUE(overview.revertedOnlyLenses.empty());
       EXPECT_EQ(readMapAnalysisOverview(f.store, "m2"), std::nullopt);
     }},
    {"AStaleMarkNeedsAnAnalysisKey",
     [](JournalFixture& f) {
       // Five nodes differ in one point each. A mark without an analysis key, a mark without a
       // value and an object in place of the list do not count. An empty value does count, so the
       // second and the last node are the ones expected.
       setAttributes(f, "m1-s0-b-first", R"([{"key":"cvx.analysisStale","value":"1"}])");
       setAttributes(f, "m1-s0-c-second", R"([{"key":"cvx.analysisKey","value":"k"},{"key":"cvx.analysisStale","value":""}])");
       setAttributes(f, "m1-s1-b-first", R"([{"key":"cvx.analysisKey","value":"k"},{"key":"cvx.analysisStale"}])");
       setAttributes(f, "m1-s2-b-first", R"({"cvx.analysisKey":"k","cvx.analysisStale":"1"})");
       setAttributes(f, "m1-s2-c-second", R"([{"key":"cvx.analysisKey","value":"k"},{"key":"cvx.analysisStale","value":"1"}])");
       EXPECT_EQ(readStaleMarks(f.store, "m1"),
                 (QHash<QString, QSet<QString>>{{"m1-s0", {"m1-s0-c-second"}}, {"m1-s2", {"m1-s2-c-second"}}}));
       f.createRun("r1");
       // The overview adds up the marks of all sheets, here one on each of two. It needs a run
       // first, as a map without runs has no overview.
       EXPECT_EQ(readMapAnalysisOverview(f.store, "m1")->staleNodeCount, 2);
     }},
    {"UndoingARevertWithAnUnreadablePayloadCancels",
     [](JournalFixture& f) {
       f.createRun("r1");
       f.journal.endRun("r1", AnalysisRunState::finished, true, std::nullopt);
       f.journal.recordReverted("r1");
       // The payload holds the state from before the revert. Cut down to an open brace it cannot
       // be parsed, so the undo cannot restore "finished" and settles on "cancelled".
       f.db().execute("UPDATE analysis_run_events SET payload_json = '{' WHERE kind = 'reverted'");
       f.journal.recordRevertUndone("r1");
       EXPECT_EQ(f.stateOf("r1"), "cancelled");
     }},
};

// GoogleTest finds this by argument-dependent lookup and prints the name in its output instead of
// the bytes of the struct.
void PrintTo(const JournalCase& c, std::ostream* out) { *out << c.name; }

// Inheriting the fixture gives every case a new instance of it, so cases cannot see each other's
// runs.
class JournalEdgeCaseTest : public JournalFixture, public ::testing::WithParamInterface<JournalCase> {};

TEST_P(JournalEdgeCaseTest, Holds) { GetParam().check(*this); }

INSTANTIATE_TEST_SUITE_P(Journal, JournalEdgeCaseTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<JournalCase>& info) { return std::string(info.param.name); });

class AnalysisJournalTest : public JournalFixture {};

// Two of the runs share a start time, so time alone cannot order them; the one created later must
// come first, both in the list and as the latest run.
TEST_F(AnalysisJournalTest, RunsOfOneMillisecondComeLaterFirst) {
  createRun("early", 1'000);
  createRun("first", 5'000);
  createRun("second", 5'000);
  QStringList ids;
  for (const AnalysisRun& run : journal.runsOfMap("m1")) ids << run.id;
  EXPECT_EQ(ids, QStringList({"second", "first", "early"}));
  EXPECT_EQ(journal.latestRun("m1")->id, "second");
}

// The general lookup falls back to the newest run of the map when the sheet has none or no sheet
// is given, but it does not cross over to another map.
TEST_F(AnalysisJournalTest, ASheetWithoutRunsFallsBackToTheMapsNewest) {
  createRun("s0", 1'000, "m1-s0");
  createRun("s1", 2'000, "m1-s1");
  EXPECT_EQ(journal.latestRunOfSheet("m1", QStringLiteral("m1-s0"))->id, "s0");
  EXPECT_EQ(journal.latestRunOfSheet("m1", QStringLiteral("m1-s2"))->id, "s1");
  EXPECT_EQ(journal.latestRunOfSheet("m1", std::nullopt)->id, "s1");
  EXPECT_EQ(journal.latestRunOfSheet("m2", QStringLiteral("m1-s0")), std::nullopt);
  // The manual expansion's rule keeps to the sheet, and prefers a run that is not reverted.
  EXPECT_EQ(journal.manualRunOfSheet("m1", "m1-s2"), std::nullopt);
  createRun("s0-newer", 3'000, "m1-s0");
  journal.recordReverted("s0-newer");
  EXPECT_EQ(journal.manualRunOfSheet("m1", "m1-s0")->id, "s0");
  // With both runs of the sheet reverted there is none to prefer, and the newer of them is
  // returned.
  journal.recordReverted("s0");
  EXPECT_EQ(journal.manualRunOfSheet("m1", "m1-s0")->id, "s0-newer");
}

// Reverting saves the former state in the event's payload, and undoing reads it back from there. A
// repeated revert must write no second event, as that one would save "reverted" as the state to
// return to.
TEST_F(AnalysisJournalTest, AFinishedRunRevertedAndUndoneIsFinishedAgain) {
  createRun("r1");
  journal.endRun("r1", AnalysisRunState::finished, true, std::nullopt);
  journal.recordReverted("r1");
  journal.recordReverted("r1");  // already reverted: no second event
  EXPECT_EQ(stateOf("r1"), "reverted");
  journal.recordRevertUndone("r1");
  journal.recordRevertUndone("r1");  // not reverted any more: nothing
  EXPECT_EQ(stateOf("r1"), "finished");
  QStringList kinds;
  for (const AnalysisRunEvent& event : journal.eventsOf("r1")) kinds << event.kind;
  EXPECT_EQ(kinds, QStringList({"reverted", "revertUndone"}));
  EXPECT_EQ(journal.eventsOf("r1").first().payload, JournalJson({{"state", "finished"}}));
}

TEST_F(AnalysisJournalTest, ARefusedExpansionChangesNothing) {
  createRun("r1");
  journal.recordExpansion("r1", {JournalFixture::rootNode(), {childOf("root", "a", 1)}, 5, true});
  const auto before = journalRows();
  struct Refusal {
    ExpansionRecord expansion;
    QString message;
  };
  // In the first two records a valid child comes before the bad one, so a write that stopped
  // halfway would leave a.1 behind. The first clashes with the stored root, the second names
  // another parent, and the third expands a node that the run does not have.
  const Refusal refusals[] = {
      {{childOf("root", "a", 1), {childOf("a", "a.1", 2), childOf("a", "root", 2)}, 7, true},
       "The analysis run \"r1\" already has a node \"root\"."},
      {{childOf("root", "a", 1), {childOf("a", "a.1", 2), childOf("b", "b.1", 2)}, 7, true},
       "The node \"b.1\" is not a child of \"a\"."},
      {{childOf("root", "zzz", 1), {}, 7, true}, "The analysis run \"r1\" has no node \"zzz\"."},
  };
  for (const Refusal& refusal : refusals) {
    EXPECT_EQ(errorOf<StateError>([&] { journal.recordExpansion("r1", refusal.expansion); }), refusal.message);
    EXPECT_EQ(journalRows(), before) << refusal.message.toStdString();
  }
  journal.endRun("r1", AnalysisRunState::cancelled, false, std::nullopt);
  // Ending the run changes its row, so the copy to compare with has to be taken again.
  const auto ended = journalRows();
  EXPECT_EQ(errorOf<StateError>([&] { journal.recordExpansion("r1", {childOf("root", "a", 1), {childOf("a", "a.1", 2)}, 7, true}); }),
            "The analysis run \"r1\" has ended.");
  EXPECT_EQ(journalRows(), ended);
}

TEST_F(AnalysisJournalTest, AMapGoneUnderItsRunsFailsEveryCheckedWrite) {
  createRun("r1");
  // Deletes only the map's row, past the store, so that the run is still there without its map.
  // Deleting through the store takes the runs along and leads to a different error, as the next
  // test shows.
  db().execute("DELETE FROM maps WHERE id = 'm1'");
  const auto before = journalRows();
  // Every write has to look for the map before it changes anything. The empty list of events is
  // included because having nothing to insert must not skip that check.
  const std::function<void()> writes[] = {
      [&] { createRun("r2"); },
      [&] { journal.restartRun("r1", 4); },
      [&] { journal.recordExpansion("r1", {rootNode(), {childOf("root", "a", 1)}, 1, true}); },
      [&] { journal.recordDigest("r1", "digest", 10); },
      [&] { journal.endRun("r1", AnalysisRunState::finished, true, std::nullopt); },
      [&] { journal.setStopReason("r1", AnalysisStopReason::sizeLimit); },
      [&] { journal.setLimits("r1", {{"maxAttempts", 1}}); },
      [&] { journal.markDeletedFromMap("r1", {"root"}); },
      [&] { journal.appendEvents("r1", {resumedEvent()}); },
      [&] { journal.appendEvents("r1", {}); },
      [&] { journal.recordReverted("r1"); },
      [&] { journal.recordRevertUndone("r1"); },
  };
  for (const auto& write : writes) {
    EXPECT_THAT(errorOf<AnalysisMapGoneError>(write).toStdString(), HasSubstr("is gone."));
    EXPECT_EQ(journalRows(), before);
  }
}

TEST_F(AnalysisJournalTest, AfterTheMapIsDeletedItsRunsAreGone) {
  createRun("r1");
  journal.appendEvents("r1", {resumedEvent()});
  store.deleteMap("m1");
  // The run itself is gone here, so the error is that of an unknown run and not that of a missing
  // map.
  EXPECT_EQ(errorOf<StateError>([&] { journal.recordDigest("r1", "d", 1); }), "There is no analysis run \"r1\".");
  // One empty list for each of the three journal tables.
  EXPECT_EQ(journalRows(), (QList<QList<sql::SqlRow>>{{}, {}, {}}));
  EXPECT_EQ(journal.runById("r1"), std::nullopt);
  EXPECT_EQ(journal.readRun("r1"), std::nullopt);
}

TEST_F(AnalysisJournalTest, WatchersHearCommitsAndNoRollback) {
  createRun("r1");
  QList<QString> heard;
  const auto subscription = db().notifier().subscribe({"analysis_runs", "analysis_run_nodes", "analysis_run_events"},
                                                       [&] { heard << QStringLiteral("commit"); });
  // The expansion touches more than one of the watched tables, yet the watcher is called once for
  // the commit.
  journal.recordExpansion("r1", {rootNode(), {childOf("root", "a", 1)}, 1, true});
  EXPECT_EQ(heard.size(), 1);
  // The child "a" exists by now, so this is refused and rolled back, and the watcher must hear
  // nothing of it.
  EXPECT_ANY_THROW(journal.recordExpansion("r1", {rootNode(), {childOf("root", "a", 1)}, 1, true}));
  // The append joins the caller's transaction. When the caller throws afterwards, the event must
  // vanish with the rest, as the count of zero below confirms.
  EXPECT_ANY_THROW(db().inTransaction([&] {
    journal.appendEvents("r1", {resumedEvent()});
    throw StateError("the caller gave up");
  }));
  EXPECT_EQ(heard.size(), 1);
  EXPECT_EQ(count("analysis_run_events"), 0);
  // Two writes inside one outer transaction make a single commit, which brings the calls from 1 to
  // 2.
  db().inTransaction([&] {
    journal.appendEvents("r1", {resumedEvent()});
    journal.recordDigest("r1", "d", 1);
  });
  EXPECT_EQ(heard.size(), 2);
}

TEST_F(AnalysisJournalTest, MarksOpenNodesDeletedFromTheMapInSlices) {
  createRun("r1");
  QList<AnalysisRunNode> children;
  QStringList keys;
  for (int i = 0; i < 450; ++i) {
    const QString key = QStringLiteral("k%1").arg(i);
    // The remainder of i by 3 spreads the 450 nodes evenly: 150 expanded, 150 failed and 150
    // pending.
    children << childOf("root", key, 1, i % 3 == 0 ? AnalysisNodeStatus::expanded : i % 3 == 1 ? AnalysisNodeStatus::failed
                                                                                                 : AnalysisNodeStatus::pending);
    keys << key;
  }
  journal.recordExpansion("r1", {rootNode(), children, 0, true});
  const QStringList issued = statementsOf([&] { journal.markDeletedFromMap("r1", keys); });
  // The keys are split over two statements, which keeps the number of bound values in each one
  // limited.
  EXPECT_EQ(issued.filter("UPDATE analysis_run_nodes").size(), 2);
  // Only open nodes turn into leaves: 150 failed plus 150 pending make 300. The expanded ones keep
  // their status although their keys were passed too.
  EXPECT_EQ(count("analysis_run_nodes", "status = 'leaf' AND leaf_reason = 'deleted from the map'"), 300);
  EXPECT_EQ(count("analysis_run_nodes", "status = 'expanded'"), 150);
}

// Works on the values passed in, with nothing stored. A node without an id counts as gone, just
// like one whose id is not on the map. A node at the depth limit (level 2) or already expanded is
// not open and is left out, and the unknown id n9 has no effect.
TEST_F(AnalysisJournalTest, OpenNodesGoneFromTheMap) {
  AnalysisRun run = runOf("r1");
  run.maxLevel = 2;
  const QList<AnalysisRunNode> nodes{childOf("root", "on-sheet", 1),        childOf("root", "gone", 1),
                                     childOf("root", "never-written", 1),   childOf("root", "failed-gone", 1, AnalysisNodeStatus::failed),
                                     childOf("root", "deep-gone", 2),       childOf("root", "expanded-gone", 1, AnalysisNodeStatus::expanded)};
  const QHash<QString, QString> ids{{"on-sheet", "n1"}, {"gone", "n2"}, {"failed-gone", "n3"}, {"deep-gone", "n4"}, {"expanded-gone", "n5"}};
  EXPECT_EQ(openNodesGoneFromMap(run, nodes, ids, {"n1", "n9"}), QStringList({"gone", "never-written", "failed-gone"}));
}

TEST_F(AnalysisJournalTest, EventsInSlicesOfFiftyTakeTheirTimeOrTheWrites) {
  createRun("r1");
  QList<AnalysisRunEvent> events(120, resumedEvent());
  // One event brings its own time and must keep it; the others have none and get the time of the
  // write.
  events[3].at = QDateTime::fromMSecsSinceEpoch(42);
  const QStringList issued = statementsOf([&] { journal.appendEvents("r1", events); });
  EXPECT_EQ(inserts(issued, "analysis_run_events").size(), 3);
  const QList<AnalysisRunEvent> stored = journal.eventsOf("r1");
  ASSERT_EQ(stored.size(), 120);
  EXPECT_EQ(stored[3].at->toMSecsSinceEpoch(), 42);
  // The bound merely tells a real clock time from a small or empty one.
  EXPECT_GT(stored[4].at->toMSecsSinceEpoch(), 1'700'000'000'000);
  // The sequence must keep rising across the borders between slices, as it gives the events their
  // order.
  for (qsizetype i = 1; i < stored.size(); ++i) EXPECT_GT(stored[i].seq, stored[i - 1].seq);
  // An ended run still takes events; a missing one does not.
  journal.endRun("r1", AnalysisRunState::finished, true, std::nullopt);
  journal.appendEvents("r1", {bannerDismissedEvent()});
  // The run is looked up even when there is nothing to append, so an unknown id is reported and
  // not passed over.
  EXPECT_EQ(errorOf<StateError>([&] { journal.appendEvents("nope", {}); }), "There is no analysis run \"nope\".");
}

// The second run shows that the deletion keeps to one id. Deleting an id that does not exist is no
// error and changes nothing.
TEST_F(AnalysisJournalTest, DeleteRunTakesItsEventsNodesAndRow) {
  createRun("r1");
  createRun("r2");
  journal.appendEvents("r1", {resumedEvent()});
  journal.deleteRun("r1");
  journal.deleteRun("missing");
  EXPECT_EQ(count("analysis_runs"), 1);
  EXPECT_EQ(count("analysis_run_nodes", "run_id = 'r1'"), 0);
  EXPECT_EQ(count("analysis_run_events"), 0);
}

} // namespace
} // namespace corvane::test
