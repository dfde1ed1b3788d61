/*
 * Checks, against a database, which runs of a sheet are pruned and which are offered as its
 * earlier runs. The tests fill the run, node and event tables through the journal, prune or query
 * one sheet, and then count rows or read the SQL that was issued. Start time decides which runs
 * are newest, and runs on another sheet are added to show that they neither take up a place nor
 * get deleted. A prune has to clear a run from the three tables together or leave them as they
 * were.
 */
#include "analysis/runs/journal/analysis_journal.h"
#include "analysis/runs/journal/earlier_runs_of_sheet.h"
#include "analysis/runs/journal/run_events.h"
#include "journal_fixture.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

class SheetRunsTest : public JournalFixture {
 protected:
  // A run on `sheetId` with a child node and an event, so that each table holds a row of it;
  // `ended` gives it a state other than running.
  void runWithRows(const QString& id, qint64 startedMs, const QString& sheetId = QStringLiteral("m1-s0"), bool ended = true) {
    // The run comes first, since the child node names its root as parent and both the node and the
    // event are filed under the run's id.
    createRun(id, startedMs, sheetId);
    journal.insertRunNodes(id, {childOf("root", "layer.a", 1)}, 1);
    journal.appendEvents(id, {resumedEvent()});
    if (ended) journal.endRun(id, AnalysisRunState::finished, true, std::nullopt);
  }

  // How many rows each of the three tables holds for the run.
  QList<qint64> rowsOf(const QString& runId) {
    return {count("analysis_runs", "id = ?", {runId}), count("analysis_run_nodes", "run_id = ?", {runId}),
            count("analysis_run_events", "run_id = ?", {runId})};
  }
};

// In the order of rowsOf: one run, two nodes and one event. The second node is the root, which is
// there besides the inserted child.
const QList<qint64> kAllRows{1, 2, 1};
const QList<qint64> kNoRows{0, 0, 0};

// r6, r5 and r4 fill the three places and r3 stays because it is running, so r2 and r1 go and the
// count is 2. The other sheet's run starts at 1 ms, older than the rest, and would be the first to
// go if sheets were mixed.
TEST_F(SheetRunsTest, PruneKeepsTheThreeNewestAndOlderRunningRuns) {
  // Newest first: r6 … r1; the fourth newest (r3) still runs.
  for (int i = 1; i <= 6; ++i) runWithRows(QStringLiteral("r%1").arg(i), 1'000 * i, "m1-s0", i != 3);
  runWithRows("other-sheet", 1, "m1-s1");

  EXPECT_EQ(journal.pruneRunsOfSheet("m1-s0"), 2);
  for (const QString kept : {"r6", "r5", "r4", "r3", "other-sheet"}) EXPECT_EQ(rowsOf(kept), kAllRows) << kept.toStdString();
  for (const QString gone : {"r2", "r1"}) EXPECT_EQ(rowsOf(gone), kNoRows) << gone.toStdString();
  // A second prune finds nothing more to delete, as the running r3 still does not count as
  // surplus.
  EXPECT_EQ(journal.pruneRunsOfSheet("m1-s0"), 0);
}

// With equal start times the later inserted run counts as newer, so of a, b, c and d it is a that
// falls outside the three kept.
TEST_F(SheetRunsTest, RunsOfOneMillisecondArePrunedInReverseInsertionOrder) {
  for (const QString id : {"a", "b", "c", "d"}) runWithRows(id, 5'000);
  EXPECT_EQ(journal.pruneRunsOfSheet("m1-s0"), 1);
  EXPECT_EQ(rowsOf("a"), kNoRows);
  EXPECT_EQ(rowsOf("d"), kAllRows);
}

// Every statement binds at most 400 run ids, the events and nodes of a slice going before its runs.
TEST_F(SheetRunsTest, PruneOfManyRunsBindsTheirIdsInSlicesOf400) {
  // The ids are padded to three digits, r000 to r407, and start 1 ms apart, so their order is
  // definite. Keeping three of 408 leaves 405 to prune, which makes one slice of 400 and one of 5.
  db().inTransaction([&] {
    for (int i = 0; i < 408; ++i) runWithRows(QStringLiteral("r%1").arg(i, 3, 10, QChar('0')), 1'000 + i);
  });
  int pruned = 0;
  const QStringList issued = statementsOf([&] { pruned = journal.pruneRunsOfSheet("m1-s0"); });
  EXPECT_EQ(pruned, 405);

  QStringList deletions;
  QList<qsizetype> bound;
  for (const QString& sql : issued) {
    if (!sql.startsWith("DELETE")) continue;
    // The third word of "DELETE FROM table ..." is the table name.
    deletions << sql.section(u' ', 2, 2);
    // Placeholders are counted as ids, so the expected 400 also means that the statement binds
    // nothing else.
    bound << sql.count(u'?');
  }
  EXPECT_EQ(deletions, QStringList({"analysis_run_events", "analysis_run_nodes", "analysis_runs", "analysis_run_events",
                                    "analysis_run_nodes", "analysis_runs"}));
  EXPECT_EQ(bound, QList<qsizetype>({400, 400, 400, 5, 5, 5}));
  // The three runs kept still have their two nodes and one event each, hence 3, 6 and 3.
  EXPECT_EQ(count("analysis_runs"), 3);
  EXPECT_EQ(count("analysis_run_nodes"), 6);
  EXPECT_EQ(count("analysis_run_events"), 3);
}

TEST_F(SheetRunsTest, APruneThatFailsPartWayDeletesNothing) {
  for (int i = 1; i <= 5; ++i) runWithRows(QStringLiteral("r%1").arg(i), 1'000 * i);
  // The trigger refuses the delete on the runs table, which comes after the events and nodes of
  // the slice are gone. Unchanged rows therefore show that those earlier deletes were rolled back
  // as well.
  db().execute("CREATE TRIGGER refuse_run_delete BEFORE DELETE ON analysis_runs BEGIN SELECT RAISE(ABORT, 'refused'); END");
  const auto before = journalRows();
  EXPECT_ANY_THROW(journal.pruneRunsOfSheet("m1-s0"));
  EXPECT_EQ(journalRows(), before);
}

// The limit of five applies after the filters: with r7 reverted the list reaches down to r3, and
// with r8 left out too it reaches r2. The other sheet's run is the newest of them all and still
// does not appear.
TEST_F(SheetRunsTest, EarlierRunsAreTheSheetsNewestFiveNotRevertedAndNotLeftOut) {
  for (int i = 1; i <= 8; ++i) runWithRows(QStringLiteral("r%1").arg(i), 1'000 * i);
  runWithRows("other-sheet", 99'000, "m1-s1");
  journal.recordReverted("r7");

  const auto idsOf = [](const QList<AnalysisRunSnapshot>& runs) {
    QStringList ids;
    for (const AnalysisRunSnapshot& snapshot : runs) ids << snapshot.run.id;
    return ids;
  };
  const QList<AnalysisRunSnapshot> earlier = earlierRunsOfSheet(store, "m1", "m1-s0");
  EXPECT_EQ(idsOf(earlier), QStringList({"r8", "r6", "r5", "r4", "r3"}));
  // Stops the test before the index below could run past the end; the root comes first and its
  // child second.
  ASSERT_EQ(earlier.first().nodes.size(), 2);
  EXPECT_EQ(earlier.first().nodes[1].key, "layer.a");
  EXPECT_EQ(idsOf(earlierRunsOfSheet(store, "m1", "m1-s0", QStringLiteral("r8"))), QStringList({"r6", "r5", "r4", "r3", "r2"}));
  EXPECT_TRUE(earlierRunsOfSheet(store, "m1", "m1-s2").isEmpty());
}

} // namespace
} // namespace corvane::test
