/*
 * Runs the whole way of a shared map between replicas with their own stores: edit, build a file,
 * plan the merge, apply it, and sometimes revert or reapply it. Most tests start from TwoReplicas,
 * where A's map has already been taken over by B, and then compare the rows and version vectors of
 * both sides. HandMadeFile changes a built transfer by hand before B plans and applies it, to
 * reach rows that ordinary edits would not make. Nodes are named by origin id, which is the same
 * on both sides, while the local ids of a replica are its own and must be looked up.
 */
#include "two_replicas.h"

#include "app/log/errors.h"
#include "sharing/merge_apply.h"
#include "sharing/merge_planning.h"
#include "sharing/separate_copy.h"
#include "sharing/share_transfer_build.h"
#include "support/await_task.h"

#include "storage/store/maps/map_store_fixture.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::Replica;
using NodeState = Replica::NodeState;

const QString kMap = QStringLiteral("m1");

// Two copies of one map: A made it and shared it, B took it as a new map.
class TwoReplicas : public ::testing::Test {
 protected:
  // B's first import is part of the setup, so the tests begin with equal rows and equal vectors.
  // Later differences then come from the edits of the test itself.
  void SetUp() override {
    a.store().insertMapDocument(test::threeSheetDocument(kMap));
    const auto taken = b.receive(a.share(kMap));
    ASSERT_TRUE(taken.plan.isNewMap);
    ASSERT_TRUE(taken.applied);
    expectSame();
  }

  // Equal rows are not enough. The vectors say which edits a side has seen, so a difference there
  // would make later merges go different ways although the maps look alike.
  void expectSame() {
    const QStringList differences = test::differencesBetween(a.rowsOf(kMap), b.rowsOf(kMap));
    EXPECT_TRUE(differences.isEmpty()) << differences.join('\n').toStdString();
    EXPECT_EQ(a.vectorOf(kMap), b.vectorOf(kMap)) << a.vectorOf(kMap).toString().toStdString() << " / "
                                                  << b.vectorOf(kMap).toString().toStdString();
  }

  // Compares text, parent and version stamp together; std::nullopt expects the node to be absent
  // on both sides.
  void expectNodeOnBoth(const QString& origin, const std::optional<NodeState>& expected) {
    EXPECT_EQ(a.node(kMap, origin), expected) << "on A: " << origin.toStdString();
    EXPECT_EQ(b.node(kMap, origin), expected) << "on B: " << origin.toStdString();
  }

  // Both files built before either is received, then each received by the other side.
  void cross() {
    // If B's file were built after B had received A's, it would carry the merged result, and A
    // would no longer meet an edit made without knowledge of its own.
    const QByteArray fromA = a.share(kMap);
    const QByteArray fromB = b.share(kMap);
    a.receive(fromB);
    b.receive(fromA);
  }

  // Sets the edit time without touching the version stamp: tests read the stamp before this call
  // and still expect it on both sides after the merge.
  void setModifiedAt(Replica& replica, const QString& nodeOrigin, qint64 seconds) {
    replica.sql(QStringLiteral("UPDATE nodes SET modified_at = ? WHERE id = ?"),
                {seconds, replica.localIdOf(kMap, QStringLiteral("nodes"), nodeOrigin)});
  }

  // The stamp of the replica's newest write, made of its own participant id and its own counter in
  // the vector. It has to be read right after the edit in question, because the next write raises
  // the counter.
  VersionStamp lastStampOf(Replica& replica) {
    return {replica.participantOf(kMap), replica.vectorOf(kMap).counterOf(replica.participantOf(kMap))};
  }

  Replica a;
  Replica b;
};

TEST_F(TwoReplicas, EditsOnBothSidesEndInOneMapAfterFilesCrossEachWay) {
  // One base for both edit times, so the gap between them does not depend on how long the edits
  // take.
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  // A's edits.
  const QString aChild = a.addChild(kMap, "m1-s0-a-root", "A child");
  const VersionStamp aChildStamp = lastStampOf(a);
  a.rename(kMap, "m1-s0-b-first", "A first");
  const VersionStamp aFirstStamp = lastStampOf(a);
  a.move(kMap, "m1-s1-c-second", "m1-s1-b-first");
  const VersionStamp aMoveStamp = lastStampOf(a);
  a.remove(kMap, "m1-s2-c-second");
  a.rename(kMap, "m1-s2-a-root", "A root");
  // A's rename counts as 50 seconds old and B's as 10, so B's is later by 40 seconds and its text
  // is expected on both sides.
  setModifiedAt(a, "m1-s2-a-root", now - 50);
  a.renameSheet(kMap, "m1-s0", "A sheet");
  a.relabel(kMap, "m1-s0-rel", "A label");
  // B's edits, concurrent with A's.
  const QString bChild = b.addChild(kMap, "m1-s1-a-root", "B child");
  const VersionStamp bChildStamp = lastStampOf(b);
  b.rename(kMap, "m1-s1-b-first", "B first");
  const VersionStamp bFirstStamp = lastStampOf(b);
  b.move(kMap, "m1-s0-c-second", "m1-s0-b-first");
  const VersionStamp bMoveStamp = lastStampOf(b);
  b.remove(kMap, "m1-s2-b-first");
  b.rename(kMap, "m1-s2-a-root", "B root");
  const VersionStamp bRootStamp = lastStampOf(b);
  setModifiedAt(b, "m1-s2-a-root", now - 10);
  b.renameSheet(kMap, "m1-s0", "B sheet");
  b.relabel(kMap, "m1-s0-rel", "B label");
  b.addMapChat(kMap, "What is left to do?");

  cross();

  expectSame();
  expectNodeOnBoth(aChild, NodeState{"A child", "m1-s0-a-root", aChildStamp});
  expectNodeOnBoth("m1-s0-b-first", NodeState{"A first", "m1-s0-a-root", aFirstStamp});
  // A move leaves the text alone but gives the node the mover's stamp.
  expectNodeOnBoth("m1-s1-c-second", NodeState{"Text of m1-s1-c-second", "m1-s1-b-first", aMoveStamp});
  expectNodeOnBoth("m1-s2-c-second", std::nullopt);
  expectNodeOnBoth(bChild, NodeState{"B child", "m1-s1-a-root", bChildStamp});
  expectNodeOnBoth("m1-s1-b-first", NodeState{"B first", "m1-s1-a-root", bFirstStamp});
  expectNodeOnBoth("m1-s0-c-second", NodeState{"Text of m1-s0-c-second", "m1-s0-b-first", bMoveStamp});
  expectNodeOnBoth("m1-s2-b-first", std::nullopt);
  // The later edit of the one node both renamed wins; the sheet and relation, which have no edit
  // time, go to the greater author.
  expectNodeOnBoth("m1-s2-a-root", NodeState{"B root", std::nullopt, bRootStamp});
  // The test does not choose the participant ids, so the expected winner is worked out from the
  // ids at hand.
  const bool aIsGreater = a.participantOf(kMap) > b.participantOf(kMap);
  const auto sheetTitle = [](Replica& r) {
    return std::get<QString>(r.store().selectRows("SELECT title FROM sheets WHERE origin_id = 'm1-s0'").first()["title"]);
  };
  const auto label = [](Replica& r) {
    return std::get<QString>(r.store().selectRows("SELECT label FROM edges WHERE origin_id = 'm1-s0-rel'").first()["label"]);
  };
  EXPECT_EQ(sheetTitle(a), aIsGreater ? "A sheet" : "B sheet");
  EXPECT_EQ(label(b), aIsGreater ? "A label" : "B label");
  EXPECT_EQ(a.store().selectRows("SELECT content FROM map_chat_messages").size(), 1);

  // One more file each way.
  a.rename(kMap, aChild, "A child again");
  const VersionStamp againStamp = lastStampOf(a);
  b.receive(a.share(kMap));
  b.move(kMap, bChild, "m1-s1-b-first");
  const VersionStamp bChildMoved = lastStampOf(b);
  a.receive(b.share(kMap));
  expectSame();
  expectNodeOnBoth(aChild, NodeState{"A child again", "m1-s0-a-root", againStamp});
  expectNodeOnBoth(bChild, NodeState{"B child", "m1-s1-b-first", bChildMoved});
}

TEST_F(TwoReplicas, AnAppliedImportIsAnnouncedSoOpenViewsReadTheMapAgain) {
  const QString mapId = b.mapIdOf(kMap);
  // Finds the node by its local id in B, since a document carries local ids and not origin ids.
  const auto textIn = [&](const MapDocument& document) {
    for (const MapNode& node : document.nodes)
      if (node.id == b.localIdOf(kMap, "nodes", "m1-s0-b-first")) return node.text;
    return QString();
  };
  // The map is read once before the import, so the same read afterwards shows whether the
  // documents follow the store or still give the old text.
  ASSERT_EQ(textIn(b.histories().documents().document(mapId)), "Text of m1-s0-b-first");
  // Declared before the subscription, whose callback writes into it, so that it outlives the
  // callback at the end of the test.
  QSet<QString> announced;
  auto subscription = b.store().connection().notifier().subscribe([&](const sql::TableChanges& changes) {
    for (const sql::TableChange& change : changes) announced << change.table;
  });
  a.rename(kMap, "m1-s0-b-first", "seen by B's open view");
  const auto received = b.receive(a.share(kMap));
  EXPECT_TRUE(announced.contains("nodes"));
  EXPECT_TRUE(announced.contains("map_version_vectors"));
  EXPECT_EQ(textIn(b.histories().documents().document(mapId)), "seen by B's open view");
  // Without this the names left from the import would satisfy the check on the revert.
  announced.clear();
  b.revert(*received.applied);
  EXPECT_TRUE(announced.contains("nodes"));
  EXPECT_EQ(textIn(b.histories().documents().document(mapId)), "Text of m1-s0-b-first");
}

TEST_F(TwoReplicas, AnEditTheOtherSideHadNotSeenWinsWhateverItsTimeAndCounter) {
  // A's own counter runs far ahead and its node edit is newer by the clock; B edited another node
  // than A, so B's edit still wins over the version A already had.
  for (int i = 0; i < 5; ++i) a.rename(kMap, "m1-s1-a-root", QStringLiteral("A busy %1").arg(i));
  b.rename(kMap, "m1-s0-b-first", "B's edit");
  const VersionStamp bStamp = lastStampOf(b);
  // An edit time far in the past, so that a rule by time alone would drop B's edit.
  setModifiedAt(b, "m1-s0-b-first", 1'600'000'000);
  // Confirms the setup: B's counter really is the smaller one, so a rule by greater counter would
  // fail this test too.
  ASSERT_LT(bStamp.counter, a.vectorOf(kMap).counterOf(a.participantOf(kMap)));
  cross();
  expectSame();
  expectNodeOnBoth("m1-s0-b-first", NodeState{"B's edit", "m1-s0-a-root", bStamp});
}

TEST_F(TwoReplicas, ADeletionUndoneBeforeSharingLeavesTheNodeOnBoth) {
  a.remove(kMap, "m1-s0-c-second");
  a.undo(kMap);
  // Undo has to take the deletion record away as well; if it stayed, the file would carry the
  // deletion to B.
  EXPECT_EQ(a.store().selectRows("SELECT * FROM deletions").size(), 0);
  b.receive(a.share(kMap));
  expectSame();
  ASSERT_TRUE(b.node(kMap, "m1-s0-c-second"));
  // A redone deletion travels again.
  a.redo(kMap);
  b.receive(a.share(kMap));
  expectSame();
  EXPECT_FALSE(b.node(kMap, "m1-s0-c-second"));
}

TEST_F(TwoReplicas, AChildAddedUnderANodeTheOtherSideDeletedHasOneParentOnBoth) {
  a.remove(kMap, "m1-s0-b-first");
  const QString child = b.addChild(kMap, "m1-s0-b-first", "orphan");
  cross();
  expectSame();
  EXPECT_FALSE(a.node(kMap, "m1-s0-b-first"));
  ASSERT_TRUE(a.node(kMap, child));
  // The deleted node hung under m1-s0-a-root, and that is where the child must hang on both sides.
  EXPECT_EQ(a.node(kMap, child)->parent, "m1-s0-a-root");
}

TEST_F(TwoReplicas, ARenameAgainstADeletionAtTheSameSecondGoesByAuthorInBothOrders) {
  for (const bool bIsGreater : {true, false}) {
    SCOPED_TRACE(bIsGreater ? "B's author is greater" : "A's author is greater");
    // Own replicas for each round, because the participant ids are set by hand here and have to be
    // in place before the edits are stamped.
    Replica left;
    Replica right;
    left.store().insertMapDocument(test::threeSheetDocument(kMap));
    right.receive(left.share(kMap));
    const QString low = QStringLiteral("00000000-0000-4000-8000-000000000000");
    const QString high = QStringLiteral("ffffffff-ffff-4fff-bfff-ffffffffffff");
    left.sql("UPDATE maps SET participant_id = ?", {bIsGreater ? low : high});
    right.sql("UPDATE maps SET participant_id = ?", {bIsGreater ? high : low});
    // The deletion and the rename get the same second, so the time cannot decide and the author
    // must.
    const qint64 second = QDateTime::currentSecsSinceEpoch() - 100;
    left.remove(kMap, "m1-s0-c-second");
    left.sql("UPDATE deletions SET deleted_at = ?", {second});
    right.rename(kMap, "m1-s0-c-second", "renamed");
    right.sql("UPDATE nodes SET modified_at = ? WHERE origin_id = 'm1-s0-c-second'", {second});
    const QByteArray fromLeft = left.share(kMap);
    const QByteArray fromRight = right.share(kMap);
    left.receive(fromRight);
    right.receive(fromLeft);
    const QStringList differences = test::differencesBetween(left.rowsOf(kMap), right.rowsOf(kMap));
    EXPECT_TRUE(differences.isEmpty()) << differences.join('\n').toStdString();
    // The right side renamed and the left side deleted. With the greater id on the right the
    // rename wins and the node stays; with the greater id on the left it is gone from both.
    EXPECT_EQ(left.node(kMap, "m1-s0-c-second").has_value(), bIsGreater);
    EXPECT_EQ(right.node(kMap, "m1-s0-c-second").has_value(), bIsGreater);
  }
}

TEST_F(TwoReplicas, MovesClosingALoopLeaveATreeAlikeOnBoth) {
  // Each move is fine within its own map. Only together do they make the two nodes each other's
  // parent.
  a.move(kMap, "m1-s0-b-first", "m1-s0-c-second");
  b.move(kMap, "m1-s0-c-second", "m1-s0-b-first");
  cross();
  expectSame();
  // The loop's least origin id goes under the root, unstamped; the other keeps its move.
  EXPECT_EQ(a.node(kMap, "m1-s0-b-first")->parent, "m1-s0-a-root");
  EXPECT_EQ(a.node(kMap, "m1-s0-c-second")->parent, "m1-s0-b-first");
}

TEST_F(TwoReplicas, AFileAppliedAgainChangesNothingAndOneWhollySeenIsNothingToDo) {
  a.rename(kMap, "m1-s0-b-first", "once");
  const QByteArray file = a.share(kMap);
  ASSERT_TRUE(b.receive(file).applied);
  const auto before = b.rowsOf(kMap);
  const auto again = b.receive(file);
  EXPECT_TRUE(again.plan.isNothingToDo());
  EXPECT_TRUE(test::differencesBetween(before, b.rowsOf(kMap)).isEmpty());
  // B's file holds only edits that A made itself, so A has nothing to take from it either.
  EXPECT_TRUE(a.receive(b.share(kMap)).plan.isNothingToDo());
}

// The local map id followed by "table/id" for the added rows, in their order. Two imports with
// equal lists gave the same ids to the same rows in the same sequence.
QStringList idsOf(const AppliedImport& applied) {
  QStringList ids{applied.localMapId};
  for (const PriorRow& row : applied.addedRows) ids << QString::fromStdString(row.table) + "/" + row.id;
  return ids;
}

TEST_F(TwoReplicas, ARevertGivesEveryTableBackButTheSharingIdentity) {
  // Done before the snapshot, so B's deletion record is among the rows the revert has to bring
  // back.
  b.remove(kMap, "m1-s1-c-second");
  const auto before = b.storedRows({"maps.participant_id", "maps.shared_at"});
  a.rename(kMap, "m1-s0-b-first", "renamed by A");
  a.addChild(kMap, "m1-s0-c-second", "added by A");
  a.remove(kMap, "m1-s2-b-first");  // takes the relation with it
  a.renameSheet(kMap, "m1-s1", "Sheet renamed by A");
  a.addMapChat(kMap, "hello");
  // A newer edit of the node B deleted brings it back over B's deletion record.
  a.rename(kMap, "m1-s1-c-second", "revived");
  // Dated 1,000 seconds ahead, which makes it clearly later than the deletion B has just made.
  setModifiedAt(a, "m1-s1-c-second", QDateTime::currentSecsSinceEpoch() + 1000);
  const auto received = b.receive(a.share(kMap));
  ASSERT_TRUE(received.applied);
  // Makes sure that the import both revived a node and deleted one; otherwise the revert would
  // have neither to take back.
  ASSERT_TRUE(b.node(kMap, "m1-s1-c-second"));
  ASSERT_FALSE(b.node(kMap, "m1-s2-b-first"));
  // B wrote nothing after the import, so there is no reason to keep a row.
  EXPECT_EQ(b.revert(*received.applied).keptRows, 0);
  EXPECT_EQ(b.storedRows({"maps.participant_id", "maps.shared_at"}), before);
}

TEST_F(TwoReplicas, EditsMadeAfterAnImportSurviveItsRevertAndAreCounted) {
  const QString added = a.addChild(kMap, "m1-s0-a-root", "added by A");
  const QString alsoAdded = a.addChild(kMap, "m1-s0-a-root", "also added by A");
  a.rename(kMap, "m1-s0-b-first", "renamed by A");
  const auto received = b.receive(a.share(kMap));
  ASSERT_TRUE(received.applied);
  // From here on B edits what the import wrote, and the revert must tell these rows from the ones
  // still as the import left them.
  b.rename(kMap, added, "then edited by B");
  b.rename(kMap, "m1-s0-b-first", "then renamed by B");
  const QString child = b.addChild(kMap, alsoAdded, "under an added node");
  // The edited added node, the edited update and the added node the new child hangs under.
  EXPECT_EQ(b.revert(*received.applied).keptRows, 3);
  EXPECT_EQ(b.node(kMap, added)->text, "then edited by B");
  EXPECT_EQ(b.node(kMap, "m1-s0-b-first")->text, "then renamed by B");
  // This node was not edited itself. Removing it would leave B's new child without its parent.
  EXPECT_TRUE(b.node(kMap, alsoAdded));
  EXPECT_EQ(b.node(kMap, child)->parent, alsoAdded);
  // The vector entry a later write raised again is not lowered.
  EXPECT_EQ(b.vectorOf(kMap).counterOf(b.participantOf(kMap)), lastStampOf(b).counter);
}

TEST_F(TwoReplicas, RevertingAnEarlierImportKeepsWhatALaterOneWrote) {
  const QString sender = a.participantOf(kMap);
  a.rename(kMap, "m1-s0-b-first", "first file");
  const auto first = b.receive(a.share(kMap));
  a.rename(kMap, "m1-s0-b-first", "second file");
  b.receive(a.share(kMap));
  // The second import raised A's counter in B's vector, and reverting the first must not lower it,
  // since B still holds the second file's text.
  const qint64 raisedSince = b.vectorOf(kMap).counterOf(sender);
  // The one row kept is m1-s0-b-first, which now carries the second file's text and no longer what
  // the first import wrote.
  EXPECT_EQ(b.revert(*first.applied).keptRows, 1);
  EXPECT_EQ(b.node(kMap, "m1-s0-b-first")->text, "second file");
  EXPECT_EQ(b.vectorOf(kMap).counterOf(sender), raisedSince);
}

TEST_F(TwoReplicas, RedoReusesTheIdsOfTheUndoneImportAndAFreshApplyGivesNewOnes) {
  a.addChild(kMap, "m1-s0-a-root", "added by A");
  const QByteArray file = a.share(kMap);
  const auto received = b.receive(file);
  ASSERT_TRUE(received.applied);
  b.revert(*received.applied);
  // Reapply works from the record of the undone import, which holds the ids it gave out. It
  // returns a record of its own, and that one is used for the next revert.
  const AppliedImport redone = b.reapply(*received.applied);
  EXPECT_EQ(idsOf(redone), idsOf(*received.applied));
  b.revert(redone);
  // Applying the plan again, without that record, adds the same number of rows but under new ids.
  const AppliedImport fresh = applyMergePlanNow(b.store(), received.plan);
  EXPECT_EQ(fresh.addedRows.size(), redone.addedRows.size());
  EXPECT_NE(fresh.addedRows.front().id, redone.addedRows.front().id);

  // A new map: the redo comes back under the same map and row ids.
  Replica c;
  const auto taken = c.receive(file);
  ASSERT_TRUE(taken.applied && taken.applied->isNewMap);
  // Local ids are made anew on import; a node stored under its origin id would show up here.
  EXPECT_EQ(c.store().selectRows("SELECT id FROM nodes WHERE id = origin_id").size(), 0);
  EXPECT_NE(taken.applied->localMapId, kMap);
  c.revert(*taken.applied);
  // Taking back the import of a new map into an empty store has to leave the listed tables empty.
  for (const auto& [table, rows] : c.storedRows()) EXPECT_TRUE(rows.isEmpty()) << table.toStdString();
  const AppliedImport again = c.reapply(*taken.applied);
  EXPECT_EQ(idsOf(again), idsOf(*taken.applied));
  EXPECT_TRUE(test::differencesBetween(a.rowsOf(kMap), c.rowsOf(kMap)).isEmpty());
}

TEST_F(TwoReplicas, ABranchImportChangesTheBranchAloneAndLeavesTheMapsOwnState) {
  const QString one = a.addChild(kMap, "m1-s0-b-first", "level one");
  const QString two = a.addChild(kMap, one, "level two");
  const QString three = a.addChild(kMap, two, "level three");
  b.receive(a.share(kMap));
  // Gives B's map settings of its own, so that a branch import which overwrote them would show.
  b.sql("UPDATE maps SET properties_json = '{\"fitToViewport\":false}', tombstone_horizon = 1700000000");
  const auto ownState = [](Replica& r) {
    return r.store().selectRows("SELECT properties_json, participant_id, rev_counter_next, tombstone_horizon FROM maps");
  };
  const auto stateBefore = ownState(b);
  const VersionVector vectorBefore = b.vectorOf(kMap);
  a.rename(kMap, three, "level three renamed");
  // Hangs under the shared branch, so it must travel along although only its parent is named as
  // the anchor.
  const QString below = a.addChild(kMap, three, "below level three");
  a.rename(kMap, "m1-s0-c-second", "a sibling branch");
  a.addMapChat(kMap, "not part of the branch");
  // The second argument limits the file to the branch at three; A's sibling rename and chat
  // message stay out of it.
  const auto received = b.receive(a.share(kMap, {three}));
  ASSERT_TRUE(received.applied);
  EXPECT_EQ(b.node(kMap, three)->text, "level three renamed");
  EXPECT_EQ(b.node(kMap, below)->parent, three);
  EXPECT_EQ(b.node(kMap, "m1-s0-c-second")->text, "Text of m1-s0-c-second");
  EXPECT_TRUE(b.store().selectRows("SELECT * FROM map_chat_messages").isEmpty());
  EXPECT_EQ(ownState(b), stateBefore);
  // The vector must stay as it was. Raising A's counter would claim that B had seen the sibling
  // rename too, and a later file of the whole map could then pass over that edit.
  EXPECT_EQ(b.vectorOf(kMap), vectorBefore);
}

// Returns the row itself and not a copy, so changes go into the transfer. Adding rows to its table
// may move it, which ends the use of the reference. A missing row throws, so a wrong id stops the
// test.
ShareRow& rowOf(ShareTransfer& transfer, std::string_view table, const std::string& origin) {
  for (ShareTable& t : transfer.tables)
    if (t.name == table)
      for (ShareRow& row : t.rows)
        if (row["origin_id"] == origin) return row;
  throw std::runtime_error("no such row");
}

// A's file, changed by hand before B reads it: edits stamped as A's next ones.
class HandMadeFile : public TwoReplicas {
 protected:
  // The base setup comes first, since it makes the map from which the transfer is built and gives
  // A its participant id.
  void SetUp() override {
    TwoReplicas::SetUp();
    transfer = test::awaitTask(buildShareTransfer(a.store(), {}, a.mapIdOf(kMap)));
    author = a.participantOf(kMap).toStdString();
  }

  // Stamps the row as A's next edit and raises the context to match. Starting from 1000, the first
  // row gets 1001 and the context then holds at least 1001 for A. A row stamped beyond its context
  // would contradict what the file says about itself.
  void stampNext(ShareRow& row) {
    row["rev_author"] = author;
    row["rev_counter"] = ++counter;
    transfer.context = transfer.context.mergeMax(VersionVector::fromCounts({{QString::fromStdString(author), counter}}));
  }

  ShareTransfer transfer;
  std::string author;
  // Far above the few edits A has made, so B cannot have seen these stamps.
  qint64 counter = 1000;
};

TEST_F(HandMadeFile, ARowCannotSetWhatIsThisCopysOwnAndUnknownColumnsGoToExtJson) {
  // Gives B's nodes a known embedding, to tell afterwards whether it was kept, replaced or
  // cleared.
  b.sql("UPDATE nodes SET embedding = x'01'");
  const auto mapState = [](Replica& r) {
    // shared_at is left out: the apply itself marks the map shared now, whatever the file says.
    return r.store().selectRows("SELECT participant_id, rev_counter_next, tombstone_horizon, last_opened FROM maps");
  };
  const auto before = mapState(b);
  const QString own = b.participantOf(kMap);
  const qint64 ownCounter = b.vectorOf(kMap).counterOf(own);
  ShareRow& map = rowOf(transfer, "maps", "m1");
  map["title"] = "retitled";
  for (const char* column : {"participant_id", "shared_at", "last_opened", "ext_json"}) map[column] = "1";
  map["rev_counter_next"] = 1;
  map["tombstone_horizon"] = 1;
  stampNext(map);
  ShareRow& moved = rowOf(transfer, "nodes", "m1-s0-b-first");
  moved["position_x"] = 99.5;
  moved["embedding"] = "AAAA";
  moved["ext_json"] = "{\"kept\":1}";
  // A column name with a quote and SQL text in it. It has to arrive as plain data, like other
  // unknown columns.
  moved["title\" = 'x'; DROP TABLE nodes; --"] = "y";
  stampNext(moved);
  ShareRow& renamed = rowOf(transfer, "nodes", "m1-s0-c-second");
  renamed["node_text"] = "renamed";
  stampNext(renamed);
  // The file claims to have seen 500 more of B's own writes than B has made. B's counter for
  // itself must not follow that claim.
  transfer.context = transfer.context.mergeMax(VersionVector::fromCounts({{own, ownCounter + 500}}));

  applyMergePlanNow(b.store(), test::awaitTask(planShareMerge(b.store(), transfer)));

  EXPECT_EQ(mapState(b), before);
  // The file sent "1" here, so a greater number shows that the value was set by the apply.
  EXPECT_GT(std::get<qint64>(b.store().selectRows("SELECT shared_at FROM maps").first()["shared_at"]), 1);
  EXPECT_EQ(std::get<QString>(b.store().selectRows("SELECT title FROM maps").first()["title"]), "retitled");
  EXPECT_EQ(b.vectorOf(kMap).counterOf(own), ownCounter);
  const auto node = [&](const char* origin) {
    return b.store().selectRows("SELECT * FROM nodes WHERE origin_id = ?", {QString(origin)}).first();
  };
  EXPECT_EQ(node("m1-s0-b-first")["position_x"], sql::SqlValue(99.5));
  // The text of this node did not change, so B keeps its embedding and the one sent in the file is
  // not taken.
  EXPECT_EQ(node("m1-s0-b-first")["embedding"], sql::SqlValue(QByteArray("\x01")));
  // Only the unknown column is kept. The ext_json sent in the file, with "kept" in it, does not
  // get through, and the quote in the column name is escaped as JSON.
  EXPECT_EQ(node("m1-s0-b-first")["ext_json"], sql::SqlValue(QString("{\"title\\\" = 'x'; DROP TABLE nodes; --\":\"y\"}")));
  // A new text makes the embedding stale.
  EXPECT_TRUE(sql::isNull(node("m1-s0-c-second")["embedding"]));
  EXPECT_EQ(node("m1-s0-c-second")["node_text"], sql::SqlValue(QString("renamed")));
}

TEST_F(HandMadeFile, ARowThatCannotBeStoredFailsTheWholeApply) {
  a.rename(kMap, "m1-s0-b-first", "would be written");
  // Built again so that the file contains the rename, a good change that stands beside the bad
  // row.
  transfer = test::awaitTask(buildShareTransfer(a.store(), {}, a.mapIdOf(kMap)));
  for (ShareTable& table : transfer.tables)
    if (table.name == "boundaries") {
      // A copy, because the row it comes from has to stay as it is in the same table.
      ShareRow boundary = table.rows.front();
      boundary["origin_id"] = "a new boundary";
      boundary["sheet_id"] = "no such sheet";
      table.rows.push_back(boundary);
    }
  const auto before = b.storedRows();
  const MergePlan plan = test::awaitTask(planShareMerge(b.store(), transfer));
  // Planning goes through, and the failure comes while rows are being written. The rename must
  // therefore be rolled back too, which the comparison below shows.
  EXPECT_THROW(applyMergePlanNow(b.store(), plan), std::exception);
  EXPECT_EQ(b.storedRows(), before);
}

TEST_F(HandMadeFile, RowsWithoutTheRowsTheyNeedAreLeftOutAndARefusedPlanWritesNothing) {
  ShareRow node = rowOf(transfer, "nodes", "m1-s0-b-first");
  node["origin_id"] = "node on no sheet";
  node["sheet_id"] = "no such sheet";
  ShareRow edge = rowOf(transfer, "edges", "m1-s0-rel");
  edge["origin_id"] = "edge from nowhere";
  edge["source_id"] = "no such node";
  // A child of the node left out, and a chat about it.
  ShareRow child = rowOf(transfer, "nodes", "m1-s0-c-second");
  child["origin_id"] = "child of the node on no sheet";
  child["parent_id"] = "node on no sheet";
  const ShareRow chat = {{"map_id", "m1"}, {"node_id", "node on no sheet"}, {"role", "user"}, {"content", "?"},
                         {"created_at", 1'700'000'000}, {"origin_id", "chat about it"}, {"rev_author", author},
                         {"rev_counter", 1}};
  for (ShareTable& table : transfer.tables) {
    if (table.name == "nodes") table.rows.insert(table.rows.end(), {node, child});
    if (table.name == "edges") table.rows.push_back(edge);
  }
  transfer.tables.push_back({"node_chat_messages", {chat}});
  MergePlan plan = test::awaitTask(planShareMerge(b.store(), transfer));
  // The plan still lists four rows: the node, its child, the edge and the chat message. The apply
  // then finds which of them lack a row they need.
  ASSERT_EQ(plan.adds.size(), 4u);
  const AppliedImport applied = applyMergePlanNow(b.store(), plan);
  // Only the child is stored. The node has no sheet, the edge has no source node and the chat's
  // node was itself left out.
  ASSERT_EQ(applied.addedRows.size(), 1u);
  // Its parent was left out, so it hangs under the root of its sheet.
  EXPECT_EQ(b.node(kMap, "child of the node on no sheet")->parent, "m1-s0-a-root");
  // The plan that has just been applied is used again with a refusal set, so the refusal is what
  // stops it.
  plan.refusal = RefusalReason::senderForgotDeletions;
  const auto before = b.storedRows();
  try {
    applyMergePlanNow(b.store(), plan);
    ADD_FAILURE() << "a refused plan was applied";
  } catch (const StateError& error) {
    EXPECT_EQ(error.message(), "this plan was refused: RefusalReason.senderForgotDeletions");
  }
  EXPECT_EQ(b.storedRows(), before);
}

TEST_F(HandMadeFile, ASeparateCopyRenamesEveryIdentityAndWhatPointsAtIt) {
  // Three kinds of link: to a node in the file, to a node that is not in it, and to a web page.
  rowOf(transfer, "nodes", "m1-s0-b-first")["link"] = "node:m1-s0-c-second";
  rowOf(transfer, "nodes", "m1-s1-b-first")["link"] = "node:not in the file";
  rowOf(transfer, "nodes", "m1-s2-b-first")["link"] = "https://example.org";
  // The tombstone and the horizon are put in to show that the copy drops both, as it has no
  // deletions of its own yet.
  transfer.tombstones.push_back({"nodes", "gone", {QString::fromStdString(author), 3}, test::at(1'700'000'000)});
  transfer.tombstoneHorizon = test::at(1'700'000'000);
  const ShareTransfer copy = asSeparateCopy(transfer);
  ShareTransfer renamed = copy;
  // The copy keeps every row in its place.
  const auto newIdOf = [&](std::string_view table, const std::string& origin) {
    for (size_t t = 0; t < transfer.tables.size(); ++t)
      if (transfer.tables[t].name == table)
        for (size_t i = 0; i < transfer.tables[t].rows.size(); ++i)
          if (transfer.tables[t].rows[i].at("origin_id") == origin) return copy.tables[t].rows[i].at("origin_id").get<std::string>();
    return std::string();
  };
  const std::string second = newIdOf("nodes", "m1-s0-c-second");
  EXPECT_NE(second, "m1-s0-c-second");
  EXPECT_EQ(rowOf(renamed, "nodes", newIdOf("nodes", "m1-s0-b-first"))["link"], "node:" + second);
  // A link to a node outside the file has no new id to point to, so it is cleared.
  EXPECT_TRUE(rowOf(renamed, "nodes", newIdOf("nodes", "m1-s1-b-first"))["link"].is_null());
  EXPECT_EQ(rowOf(renamed, "nodes", newIdOf("nodes", "m1-s2-b-first"))["link"], "https://example.org");
  const ShareRow& boundary = rowOf(renamed, "boundaries", newIdOf("boundaries", "m1-s0-boundary"));
  // The ids inside the JSON text are renamed as well, in the same order.
  EXPECT_EQ(boundary["node_ids_json"], nlohmann::json::array({newIdOf("nodes", "m1-s0-b-first"), second}).dump());
  EXPECT_EQ(boundary["sheet_id"], newIdOf("sheets", "m1-s0"));
  EXPECT_EQ(boundary["rev_author"], copy.senderParticipantId.toStdString());
  // The copy counts as the first write of a new sender, so its boundary has counter 1 and the
  // context holds that sender at 1 and nothing else.
  EXPECT_EQ(boundary["rev_counter"], 1);
  EXPECT_EQ(copy.scope.mapOriginId.toStdString(), newIdOf("maps", "m1"));
  EXPECT_EQ(copy.context, VersionVector::fromCounts({{copy.senderParticipantId, 1}}));
  EXPECT_TRUE(copy.tombstones.empty());
  EXPECT_FALSE(copy.tombstoneHorizon);
  EXPECT_EQ(copy.kind, "snapshot");
  const MergePlan plan = test::awaitTask(planShareMerge(b.store(), copy));
  // B already has the original map, yet the new ids match nothing there, so the plan makes a new
  // map and updates no row.
  EXPECT_TRUE(plan.isNewMap);
  EXPECT_TRUE(plan.updates.empty());
}

TEST_F(TwoReplicas, ASeparateCopyIsANewMapThatSharesNoRowWithTheOriginal) {
  // The second argument asks for the file to be taken as a separate copy.
  const auto received = b.receive(a.share(kMap), true);
  ASSERT_TRUE(received.applied && received.applied->isNewMap);
  const auto maps = b.store().selectRows("SELECT id, origin_id FROM maps");
  ASSERT_EQ(maps.size(), 2);
  const QString copyOrigin = received.plan.mapOriginId;
  EXPECT_NE(copyOrigin, kMap);
  QSet<QString> authors;
  for (const auto& row : b.store().selectRows("SELECT origin_id, rev_author, rev_counter FROM nodes WHERE map_id = ?",
                                              {received.applied->localMapId})) {
    EXPECT_FALSE(std::get<QString>(row["origin_id"]).startsWith("m1-"));
    EXPECT_EQ(row["rev_counter"], sql::SqlValue(qint64(1)));
    authors << std::get<QString>(row["rev_author"]);
  }
  // The nodes of the copy have one author, the sender made for it, and neither A nor B by their
  // ids in the original map.
  EXPECT_EQ(authors, QSet<QString>{received.plan.senderParticipantId});
  // The original keeps its nodes next to the copy, and the copy has just as many.
  EXPECT_EQ(b.rowsOf(kMap).at("nodes").size(), b.rowsOf(copyOrigin).at("nodes").size());
}

} // namespace
} // namespace corvane
