/*
 * Checks planShareMerge against a real map store instead of hand-made state. Each test builds a
 * file from the stored map, then alters the file or the database, and plans the merge of that file
 * back into the same store. Whatever the test did not alter is therefore identical on both sides.
 */
#include "share_test_support.h"

#include "support/await_task.h"
#include "sharing/merge_planning.h"
#include "sharing/share_transfer_build.h"
#include "storage/store/maps/map_store_fixture.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::awaitTask;

class MergePlanning : public test::MapStoreFixture {
 protected:
  void SetUp() override { store.insertMapDocument(test::threeSheetDocument()); }

  ShareTransfer build() { return awaitTask(buildShareTransfer(store, {}, "m1", test::at(1700000000))); }

  // Returns a reference into the transfer, so writing to it edits the file itself. A wrong id
  // throws instead of letting a test go on with nothing changed.
  static ShareRow& rowOf(ShareTransfer& transfer, std::string_view table, const std::string& origin) {
    for (ShareTable& t : transfer.tables)
      if (t.name == table)
        for (ShareRow& row : t.rows)
          if (row["origin_id"] == origin) return row;
    throw std::runtime_error("no such row");
  }
};

TEST_F(MergePlanning, AMapsOwnFileIsWhollySeenEvenWithANullOriginId) {
  ShareTransfer transfer = build();
  // Runs after build(), so the file was made while the map's origin_id was still as stored.
  db().execute("UPDATE maps SET origin_id = NULL");
  const MergePlan plan = awaitTask(planShareMerge(store, transfer));
  EXPECT_EQ(plan.localMapId, std::optional<QString>("m1"));
  EXPECT_FALSE(plan.isNewMap);
  EXPECT_TRUE(plan.isNothingToDo()) << plan.adds.size() << " " << plan.updates.size() << " " << plan.keeps;
}

TEST_F(MergePlanning, AnEditFromAPeerThatSawTheLocalVersionIsAnUpdate) {
  ShareTransfer transfer = build();
  const QString peer = QStringLiteral("cccccccc-0000-4000-8000-000000000000");
  ShareRow& node = rowOf(transfer, "nodes", "m1-s0-b-first");
  node["node_text"] = "edited elsewhere";
  node["rev_author"] = peer.toStdString();
  node["rev_counter"] = 1;
  transfer.senderParticipantId = peer;
  // The context keeps the counts from build(), which cover the local version, and gains the peer's
  // 1. That makes the edit a successor, not a concurrent version.
  transfer.context = transfer.context.mergeMax(VersionVector::fromCounts({{peer, 1}}));
  const MergePlan plan = awaitTask(planShareMerge(store, transfer));
  ASSERT_EQ(plan.updates.size(), 1u);
  EXPECT_EQ(plan.updates[0].originId, "m1-s0-b-first");
  EXPECT_EQ(plan.updates[0].local->at("id"), "m1-s0-b-first");
  EXPECT_EQ(plan.mergedVector.counterOf(peer), 1);
  EXPECT_TRUE(plan.adds.empty());
}

TEST_F(MergePlanning, AnUnknownMapIsANewMapOfAdditionsOnly) {
  ShareTransfer transfer = build();
  // Only the scope changes; the rows keep ids the store already holds, yet they must not be
  // matched to m1's.
  transfer.scope.mapOriginId = QStringLiteral("elsewhere");
  const MergePlan plan = awaitTask(planShareMerge(store, transfer));
  EXPECT_TRUE(plan.isNewMap);
  EXPECT_FALSE(plan.adds.empty());
  EXPECT_TRUE(plan.needsNoReview());
}

} // namespace
} // namespace corvane
