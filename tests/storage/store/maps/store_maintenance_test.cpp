/*
 * Checks the upkeep of the stored maps: pruning tombstones, filling in missing node positions, and
 * the background pass that does both. Most tests write rows straight into the tables, run one
 * store call and read the tables back. The pass tests also need the event loop, because
 * startMaintenance returns before the work is done and maintenanceFinished reports its end. The
 * log sink is opened in SetUp, so that tests can look for the line a skipped map or peer leaves.
 */
#include "map_store_fixture.h"

#include "app/log/log.h"
#include "support/await_task.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTimer>

namespace corvane::test {
namespace {

QString logPath() {
  // The statics open the sink once per process, at the first call. Later tests share the file, so
  // a log check has to name its own map.
  static QTemporaryDir dir;
  static const bool opened = Log::openSink(dir.filePath("test.log"));
  EXPECT_TRUE(opened);
  return dir.filePath("test.log");
}

QString logText() {
  // Flushed first, so that lines logged just before are in the file when it is read. A file that
  // does not open gives an empty text, which fails the contains checks.
  Log::flush();
  QFile file(logPath());
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class StoreMaintenanceTest : public MapStoreFixture {
 protected:
  void SetUp() override { logPath(); }

  void addMap(const QString& m, std::optional<qint64> horizon = std::nullopt) {
    db().execute("INSERT INTO maps (id, title, source_format, created_at, modified_at, tombstone_horizon) VALUES (?, 'T', "
                 "'native', 1, 1, ?)",
                 {m, horizon ? sql::SqlValue(*horizon) : sql::SqlValue()});
  }
  void addTombstone(const QString& m, const QString& id, const QString& author, qint64 counter, qint64 deletedAt) {
    // The row id is map and tombstone id joined by a slash, so two maps can both have a "t1".
    // tombstonesOf cuts the map part off again.
    db().execute("INSERT INTO deletions (id, map_id, table_name, origin_id, rev_author, rev_counter, deleted_at) VALUES "
                 "(?, ?, 'nodes', ?, ?, ?, ?)",
                 {m + "/" + id, m, id, author, counter, deletedAt});
  }
  void addPeer(const QString& m, const QString& peer, const QString& vectorJson) {
    // Map and peer are joined without a separator: peer "broken" of map "bad" becomes "badbroken",
    // the id the log check expects.
    db().execute("INSERT INTO sync_peers (id, map_id, peer_participant_id, last_synced_at, peer_vector_json) VALUES (?, ?, "
                 "?, 1, ?)",
                 {m + peer, m, peer, vectorJson});
  }
  QStringList tombstonesOf(const QString& m) {
    QStringList ids;
    for (const auto& row : rows("SELECT id FROM deletions WHERE map_id = ? ORDER BY id", {m}))
      ids << std::get<QString>(row["id"]).section('/', 1);
    return ids;
  }

  // Read once per test object, so the times inserted and the times expected later are the same
  // numbers. 400 and 500 days lie beyond the one-year limit, 10 days well within it.
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  const qint64 old = now - 400LL * 24 * 3600;
  const qint64 older = now - 500LL * 24 * 3600;
  const qint64 recent = now - 10LL * 24 * 3600;
};

TEST_F(StoreMaintenanceTest, TombstonesGoWhenEveryPeerHasSeenThemOrWhenTheyAreAYearOld) {
  // A peer has seen a tombstone when its count for the author is at least the tombstone's counter.
  // With p at 5, 4 and 2, "a-seen" (p:3) stays because of the 2; with 5 and 3 it goes, while
  // "b-unseen" (p:9) stays.
  struct Case {
    const char* name;
    QStringList peerVectors;
    QStringList kept;
  };
  // Each map holds: "a-seen" (p:3, recent), "b-unseen" (p:9, recent), "c-old" (p:9, a year and more).
  const Case cases[] = {
      {"no peers: only age counts", {}, {"a-seen", "b-unseen"}},
      {"two peers of three have seen it", {R"({"p": 5})", R"({"p": 4})", R"({"p": 2})"}, {"a-seen", "b-unseen"}},
      {"every peer has seen it", {R"({"p": 5})", R"({"p": 3, "q": 1})"}, {"b-unseen"}},
      {"a counter that is not an integer counts as unseen", {R"({"p": 3.5})"}, {"a-seen", "b-unseen"}},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString m = QStringLiteral("m%1").arg(index++);
    addMap(m);
    addTombstone(m, "a-seen", "p", 3, recent);
    addTombstone(m, "b-unseen", "p", 9, recent);
    addTombstone(m, "c-old", "p", 9, old);
    int peer = 0;
    for (const auto& vector : c.peerVectors) addPeer(m, QStringLiteral("peer%1").arg(peer++), vector);
    store.pruneTombstones();
    EXPECT_EQ(tombstonesOf(m), c.kept);
    // The horizon follows removals by age alone. In the third case "a-seen" goes as well, with a
    // later deletion time, yet the horizon is still that of "c-old".
    EXPECT_EQ(value("SELECT tombstone_horizon FROM maps WHERE id = ?", {m}), sql::SqlValue(old));
  }
}

// "ahead" already has a horizon later than the tombstone it loses and keeps it. "behind" moves
// from 500 days ago to 400, the latest deletion time among the two it loses.
TEST_F(StoreMaintenanceTest, TheHorizonNeverMovesBack) {
  addMap("ahead", recent);
  addTombstone("ahead", "t1", "p", 1, older);
  addMap("behind", older);
  addTombstone("behind", "t1", "p", 1, older);
  addTombstone("behind", "t2", "p", 1, old);
  store.pruneTombstones();
  EXPECT_EQ(count("deletions"), 0);
  EXPECT_EQ(value("SELECT tombstone_horizon FROM maps WHERE id = 'ahead'"), sql::SqlValue(recent));
  EXPECT_EQ(value("SELECT tombstone_horizon FROM maps WHERE id = 'behind'"), sql::SqlValue(old));
}

TEST_F(StoreMaintenanceTest, APeerWithAnUnreadableVectorVouchesForNothingAndTheOtherMapsArePrunedStill) {
  addMap("bad");
  addTombstone("bad", "seen", "p", 1, recent);
  addTombstone("bad", "aged", "p", 1, old);
  addPeer("bad", "good", R"({"p": 5})");
  // Valid JSON, but an array where an object is needed. The peer then blocks pruning by sight in
  // its map, so "seen" stays although "good" has it; pruning by age still takes "aged".
  addPeer("bad", "broken", R"(["p", 5])");
  addMap("fine");
  addTombstone("fine", "seen", "p", 1, recent);
  addPeer("fine", "good", R"({"p": 5})");
  store.pruneTombstones();
  EXPECT_EQ(tombstonesOf("bad"), QStringList{"seen"});
  EXPECT_EQ(tombstonesOf("fine"), QStringList());
  EXPECT_TRUE(logText().contains("[db] skipped a sync peer whose version vector is unreadable map=bad peer=badbroken"));
}

TEST_F(StoreMaintenanceTest, BackfillPlacesOnlyUnplacedNodesWithoutStampsAndLeavesPlacedMapsAlone) {
  store.insertMapDocument(threeSheetDocument("m1"));
  MapDocument placed = threeSheetDocument("m2");
  // Both coordinates of all nodes are set, so the back-fill finds nothing to do in this map.
  for (auto& node : placed.nodes) node.positionX = node.positionY = 10.0;
  store.insertMapDocument(placed);
  const qint64 counter = counterOf("m1");
  const auto placedBefore = rows("SELECT * FROM nodes WHERE map_id = 'm2' ORDER BY id");

  // One first child on each of the three sheets of "m1" lacks a position. The second call at the
  // end returns 0, as nothing is left to place.
  EXPECT_EQ(awaitTask(store.backfillNodePositions(QFont())), 3);
  EXPECT_EQ(count("nodes", "position_x IS NULL OR position_y IS NULL"), 0);
  EXPECT_EQ(value("SELECT position_x FROM nodes WHERE id = 'm1-s0-c-second'"), sql::SqlValue(120.5));
  // Filling in a position must not look like an edit: neither the modification time nor the map's
  // revision counter may move.
  EXPECT_EQ(count("nodes", "map_id = 'm1' AND modified_at <> 1700000100"), 0);
  EXPECT_EQ(counterOf("m1"), counter);
  EXPECT_EQ(rows("SELECT * FROM nodes WHERE map_id = 'm2' ORDER BY id"), placedBefore);
  EXPECT_EQ(awaitTask(store.backfillNodePositions(QFont())), 0);
}

// 200 maps whose first children lack positions; "m7" has a node style that does not parse.
class MaintenancePassTest : public StoreMaintenanceTest {
 protected:
  void SetUp() override {
    // The base SetUp opens the log sink that the m7 check reads.
    StoreMaintenanceTest::SetUp();
    for (int i = 0; i < kMaps; ++i) store.insertMapDocument(threeSheetDocument(QStringLiteral("m%1").arg(i)));
    // One bad style on one root keeps the whole map from loading, so all three unplaced nodes of
    // m7 stay unplaced. That is the 3 in the checks below.
    db().execute("UPDATE nodes SET style_json = '{not json' WHERE id = 'm7-s0-a-root'");
    // Shows whether the pass got as far as pruning: the row is there until then and gone
    // afterwards.
    addTombstone("m3", "aged", "p", 1, old);
  }
  qint64 unplaced() { return count("nodes", "position_x IS NULL OR position_y IS NULL"); }
  // The first node that still waits for a place, in a map the pass has not reached.
  QString someUnplacedNode() {
    return std::get<QString>(value("SELECT id FROM nodes WHERE position_x IS NULL AND map_id <> 'm7' ORDER BY id LIMIT 1"));
  }

  static constexpr int kMaps = 200;
  QSignalSpy finished{&store, &AppDatabase::maintenanceFinished};
};

TEST_F(MaintenancePassTest, PlacesMapByMapWithoutBlockingAndKeepsWhatWasWrittenMeanwhile) {
  const qint64 before = unplaced();
  ASSERT_EQ(before, kMaps * 3);
  std::optional<qint64> unplacedWhenTheTimerFired;
  QString renamed, placedByHand;
  store.startMaintenance(QFont());
  // Nothing is written inside the call itself; the work waits for the event loop.
  EXPECT_EQ(unplaced(), before);
  // Fires once waitUntil lets the event loop run, which puts these edits in the middle of the
  // pass.
  QTimer::singleShot(0, [&] {
    unplacedWhenTheTimerFired = unplaced();
    renamed = someUnplacedNode();
    db().execute("UPDATE nodes SET node_text = 'Renamed' WHERE id = ?", {renamed});
    // Taken from the other end of the id order and never the renamed node, so the two edits hit
    // different rows.
    placedByHand = std::get<QString>(
        value("SELECT id FROM nodes WHERE position_x IS NULL AND map_id <> 'm7' AND id <> ? ORDER BY id DESC LIMIT 1", {renamed}));
    db().execute("UPDATE nodes SET position_x = 11, position_y = 22 WHERE id = ?", {placedByHand});
  });
  ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, std::chrono::minutes(2)));

  ASSERT_TRUE(unplacedWhenTheTimerFired);
  // More than the three of m7 were still waiting, so the timer had its turn before the pass was
  // through.
  EXPECT_GT(*unplacedWhenTheTimerFired, 3);
  EXPECT_EQ(value("SELECT node_text FROM nodes WHERE id = ?", {renamed}), sql::SqlValue(QStringLiteral("Renamed")));
  EXPECT_EQ(count("nodes", "id = ? AND position_x IS NOT NULL", {renamed}), 1);
  EXPECT_EQ(value("SELECT position_x FROM nodes WHERE id = ?", {placedByHand}), sql::SqlValue(11.0));
  EXPECT_EQ(value("SELECT position_y FROM nodes WHERE id = ?", {placedByHand}), sql::SqlValue(22.0));
  EXPECT_EQ(unplaced(), 3); // only the map that does not load
  EXPECT_EQ(count("nodes", "map_id = 'm7' AND position_x IS NULL"), 3);
  EXPECT_TRUE(logText().contains("[db] position back-fill skipped a map that does not load map=m7"));
  EXPECT_EQ(count("deletions"), 0);
}

TEST_F(MaintenancePassTest, ALockMidwayWritesNothingMoreAndTheNextOpeningPlacesTheRest) {
  store.startMaintenance(QFont());
  const qint64 before = unplaced();
  // Locks as soon as the first maps are placed.
  ASSERT_TRUE(waitUntil([&] { return unplaced() < before; }, std::chrono::minutes(1)));
  instance.invalidate(); // the lock; the queries below open the database again
  const qint64 afterLock = unplaced();
  // Otherwise the pass had already placed everything it could and the lock came too late to test
  // anything.
  EXPECT_GT(afterLock, 3);
  // Whatever layout was under way when the database closed finishes without writing.
  EXPECT_FALSE(finished.wait(1000));
  EXPECT_EQ(unplaced(), afterLock);
  // Pruning comes after the placing, so the interrupted pass has not touched the tombstone.
  EXPECT_EQ(count("deletions"), 1);

  store.startMaintenance(QFont());
  // The count is 1 and not 2, because the interrupted pass never reported an end.
  ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, std::chrono::minutes(2)));
  EXPECT_EQ(unplaced(), 3);
  EXPECT_EQ(count("deletions"), 0);
}

TEST_F(StoreMaintenanceTest, MaintenanceRunsOncePerOpeningOfTheDatabase) {
  addMap("m");
  QSignalSpy finished(&store, &AppDatabase::maintenanceFinished);
  const auto runMaintenance = [&] {
    // Numbers the tombstones across calls, so each call adds a row with an id of its own.
    static int made = 0;
    addTombstone("m", QStringLiteral("t%1").arg(made++), "p", 1, old);
    const qsizetype runs = finished.count();
    store.startMaintenance(QFont());
    // A pass that starts ends within the wait; one that does not start leaves it to run out.
    waitUntil([&] { return finished.count() > runs; }, std::chrono::milliseconds(runs == 1 ? 500 : 20'000));
    return count("deletions");
  };
  EXPECT_EQ(runMaintenance(), 0);
  // The tombstone added by this call stays, which shows that no second pass ran.
  EXPECT_EQ(runMaintenance(), 1);  // a second screen does not start it again
  instance.invalidate();           // lock and unlock
  EXPECT_EQ(runMaintenance(), 0);
  // Three calls, two passes: the first one and the one after the lock.
  EXPECT_EQ(finished.count(), 2);
}

} // namespace
} // namespace corvane::test
