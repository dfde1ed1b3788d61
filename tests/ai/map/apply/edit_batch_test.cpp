/*
 * Checks that a batch of AI edits is saved as a whole or not at all, with or without an undo
 * history. The run helper applies the edits and waits for the outcome; the tests then compare it
 * with table counts, the history and the log. Further tests cover undo and redo on a shared map
 * and saving a single contribution row.
 */
#include "apply_fixture.h"
#include "edit_builders.h"

#include "ai/map/apply/ai_contribution_rows.h"
#include "ai/map/apply/edit_batch.h"
#include "app/log/errors.h"
#include "support/await_task.h"

namespace corvane::test {
namespace {

class EditBatchTest : public ApplyFixture {
 protected:
  // The label function notes the applied count it is given, so labels shows how often it was asked
  // and with what number. The lambda uses this object, which is fine because awaitTask returns
  // only once the work is over.
  EditBatchOutcome run(const MapEdits& edits, bool withHistory) {
    labels.clear();
    return awaitTask(applyEditBatch(
        store,
        [this](int applied) {
          labels << applied;
          return QStringLiteral("Expand from code");
        },
        {.edits = edits, .modelName = "model-x", .sheetId = "s"}, document(), measurer, histories.queue("m"),
        withHistory ? &history() : nullptr));
  }
  // A write of any ai_contributions row fails, as a full disk or a lost database would.
  void failContributionWrites() {
    // The trigger stays in the database, so later inserts into this table fail too.
    db().execute("CREATE TRIGGER refuse_rows BEFORE INSERT ON ai_contributions "
                 "BEGIN SELECT RAISE(ABORT, 'refused by test'); END");
  }
  // Three edits that apply: one new child, one note and one relation. Together they leave two
  // contribution rows.
  MapEdits someEdits() { return {addChildEdit("a", "New"), noteEdit("b", "Note"), relationEdit("a1", "b")}; }

  QList<int> labels;
};

TEST_F(EditBatchTest, WithAHistoryTheBatchIsOneEntryWithItsRowsAsTheLastStep) {
  const EditBatchOutcome outcome = run(someEdits(), true);
  ASSERT_NE(outcome.batch, nullptr);
  EXPECT_EQ(labels, QList<int>{3});
  EXPECT_EQ(history().undoList().size(), 1);
  EXPECT_EQ(history().nextUndoLabel(), "Expand from code");
  EXPECT_EQ(outcome.contributionRows.size(), 2);
  EXPECT_EQ(count("ai_contributions"), 2);
  EXPECT_EQ(outcome.created.size(), 1);
  EXPECT_EQ(outcome.relations.size(), 1);
  EXPECT_EQ(outcome.batch->steps().last()->label(), "AI contributions");
  EXPECT_TRUE(newApplyLines().filter("[apply] batch applied applied=3 skipped=0 pushed=true").size() == 1);
  history().undo();
  EXPECT_EQ(count("ai_contributions"), 0);
  // Only a1 from the fixture is left under a; the child that the batch added is gone.
  EXPECT_EQ(count("nodes", "parent_id = 'a'"), 1);
}

TEST_F(EditBatchTest, WithoutAHistoryTheBatchRunsAsOneUnrecordedJob) {
  const EditBatchOutcome outcome = run(someEdits(), false);
  ASSERT_NE(outcome.batch, nullptr);
  EXPECT_FALSE(history().canUndo());
  EXPECT_EQ(count("ai_contributions"), 2);
  EXPECT_EQ(count("nodes", "parent_id = 'a'"), 2);
  EXPECT_EQ(newApplyLines().filter("pushed=false").size(), 1);
}

// No node "zzz" exists, and "r" is the root of its sheet. The outcome lists the positions of the
// refused edits, 0 and 1, and no label is asked for when nothing applied.
TEST_F(EditBatchTest, ABatchWhoseEditsAreAllRefusedPushesAndWritesNothing) {
  const EditBatchOutcome outcome = run({renameEdit("zzz", "x"), deleteEdit("r")}, true);
  EXPECT_EQ(outcome.batch, nullptr);
  EXPECT_EQ(outcome.skipped, QList<int>({0, 1}));
  EXPECT_TRUE(labels.isEmpty());
  EXPECT_FALSE(history().canUndo());
  EXPECT_EQ(count("ai_contributions"), 0);
  EXPECT_EQ(newApplyLines().filter("[apply] batch had nothing to apply skipped=2").size(), 1);
}

// The contribution rows fail after valid edits, so a matching snapshot shows that the node and
// relation changes were taken back too. The second pass also relies on the first having left
// nothing behind.
TEST_F(EditBatchTest, AFailingRowWriteLeavesNothingOfTheBatchEitherWay) {
  failContributionWrites();
  const QStringList before = snapshot();
  for (const bool withHistory : {true, false}) {
    SCOPED_TRACE(withHistory ? "with a history" : "without a history");
    EXPECT_THROW(run(someEdits(), withHistory), StateError);
    EXPECT_EQ(snapshotDifference(before, snapshot()), QStringList());
    EXPECT_FALSE(history().canUndo());
    EXPECT_EQ(histories.aiChangeMarkers().pendingBatch("m"), nullptr);
  }
}

TEST_F(EditBatchTest, OnASharedMapUndoLeavesTombstonesAndRedoWritesTheRowsBackStampedNewer) {
  store.markMapShared("m", at(1'000));
  const EditBatchOutcome outcome = run({noteEdit("a", "One"), noteEdit("b", "Two")}, true);
  ASSERT_NE(outcome.batch, nullptr);
  history().undo();
  EXPECT_EQ(count("ai_contributions"), 0);
  EXPECT_EQ(count("deletions", "table_name = 'ai_contributions'"), 2);
  // Read before the redo, which removes these tombstones; the rows written back must carry a
  // higher counter than any of them.
  const qint64 tombstones = std::get<qint64>(value("SELECT MAX(rev_counter) FROM deletions"));
  history().redo();
  EXPECT_EQ(count("ai_contributions"), 2);
  EXPECT_EQ(count("ai_contributions", "rev_counter > ?", {tombstones}), 2);
  // The store drops the tombstone of a row written back, so no other copy deletes it again.
  EXPECT_EQ(count("deletions", "table_name = 'ai_contributions'"), 0);
}

// Both saves use the same id. One row holding the second preview shows that the second save
// updated the first and did not add another.
TEST_F(EditBatchTest, OneContributionIsOneStampedInsertOrUpdate) {
  schema::AiContributionsCompanion row;
  row.id = QStringLiteral("research");
  row.nodeId = QStringLiteral("a");
  row.mapId = QStringLiteral("m");
  row.contributionType = QStringLiteral("note");
  row.modelName = QStringLiteral("model-x");
  row.addedAt = at(5);
  saveAiContribution(store, row);
  row.contentPreview = std::optional<QString>(QStringLiteral("again"));
  saveAiContribution(store, row);
  EXPECT_EQ(count("ai_contributions", "id = 'research' AND content_preview = 'again' AND origin_id IS NOT NULL"), 1);
}

} // namespace
} // namespace corvane::test
