/*
 * Checks how rows of a map are stamped with an author and a counter, and how deletes leave
 * tombstones. writeStamped runs the caller's write and stamps the named rows as one unit, taking
 * the number from the map's rev_counter_next and noting it in map_version_vectors.
 * deleteWithTombstones draws on the same counter, so edits and deletes of a map form one sequence.
 * The fixture's map starts with neither participant nor counter, and the tests read the tables
 * directly to see what changed.
 */
#include "app/log/errors.h"
#include "store_fixture.h"
#include "storage/store/stamped_writes.h"

#include <stdexcept>

namespace corvane::store {
namespace {

using sql::SqlValue;

using StampedWritesTest = StoreFixture;

TEST_F(StampedWritesTest, TheFirstStampGivesTheMapAParticipantAndCounterOne) {
  // The callback inserts the row that is then stamped, so the write has to run before the stamp.
  writeStamped(*db, "nodes", "m1", {"n1"}, [&] { addNode("n1"); });
  const auto map = one("SELECT participant_id, rev_counter_next FROM maps");
  const auto participant = map["participant_id"];
  EXPECT_EQ(std::get<QString>(participant).size(), 36);
  // The column holds the next number to hand out: from NULL, the row gets 1 and the map moves on
  // to 2.
  EXPECT_EQ(map["rev_counter_next"], SqlValue(qint64(2)));
  const auto node = one("SELECT origin_id, rev_author, rev_counter FROM nodes");
  EXPECT_EQ(node["origin_id"], SqlValue(QStringLiteral("n1")));
  EXPECT_EQ(node["rev_author"], participant);
  EXPECT_EQ(node["rev_counter"], SqlValue(qint64(1)));
  EXPECT_EQ(one("SELECT max_counter FROM map_version_vectors WHERE participant_id = ?", {participant})["max_counter"],
            SqlValue(qint64(1)));

  // One call takes one counter for all its rows; an origin id, once set, stays.
  db->execute("UPDATE nodes SET origin_id = 'elsewhere'");
  // n1 already carries counter 1 and is stamped again, so both rows end at 2.
  writeStamped(*db, "nodes", "m1", {"n1", "n2"}, [&] { addNode("n2"); });
  EXPECT_EQ(one("SELECT rev_counter_next FROM maps")["rev_counter_next"], SqlValue(qint64(3)));
  for (const auto& row : db->selectRows("SELECT rev_counter FROM nodes"))
    EXPECT_EQ(row["rev_counter"], SqlValue(qint64(2)));
  EXPECT_EQ(one("SELECT origin_id FROM nodes WHERE id = 'n1'")["origin_id"], SqlValue(QStringLiteral("elsewhere")));
}

TEST_F(StampedWritesTest, NothingIsStampedForNoIdsOrWhenAskedNotTo) {
  // An empty id list must not use up a counter or create a participant.
  stampRevisions(*db, "nodes", "m1", {});
  // The last argument turns stamping off; the row itself is still written.
  writeStamped(*db, "nodes", "m1", {"n1"}, [&] { addNode("n1"); }, true);
  EXPECT_TRUE(sql::isNull(one("SELECT rev_counter_next FROM maps")["rev_counter_next"]));
  EXPECT_TRUE(sql::isNull(one("SELECT rev_counter FROM nodes")["rev_counter"]));
  EXPECT_EQ(count("map_version_vectors"), 0);
}

TEST_F(StampedWritesTest, AFailingWriteLeavesNeitherRowsNorStamp) {
  EXPECT_THROW(writeStamped(*db, "nodes", "m1", {"n1"},
                            [&] {
                              addNode("n1");
                              throw std::runtime_error("write failed");
                            }),
               std::runtime_error);
  // The insert had already run when the callback threw, so it has to be rolled back.
  EXPECT_EQ(count("nodes"), 0);
  EXPECT_TRUE(sql::isNull(one("SELECT participant_id FROM maps")["participant_id"]));
}

TEST_F(StampedWritesTest, LongIdListsAreStampedInChunks) {
  QStringList ids;
  // SQLite limits the bound parameters of a statement, so a long list is split. All chunks must
  // share the one counter, here 1.
  for (int i = 0; i < 1000; ++i) ids << QStringLiteral("n%1").arg(i);
  writeStamped(*db, "nodes", "m1", ids, [&] {
    for (const auto& id : ids) addNode(id);
  });
  EXPECT_EQ(std::get<qint64>(one("SELECT COUNT(*) AS n FROM nodes WHERE rev_counter = 1")["n"]), 1000);
}

TEST_F(StampedWritesTest, OnlySharedMapsLeaveTombstones) {
  struct Case {
    const char* name;
    const char* sharing;  // the map's sharing columns before the delete
    qint64 counterAfter;  // rev_counter_next afterwards (0: still unset)
    int tombstones;
  };
  // In the second case a counter is taken (NULL counts as 1, so next is 2) but there is no
  // participant to name in a tombstone. In the third the tombstone takes 7 and next becomes 8.
  const Case cases[] = {
      {"never shared", "shared_at = NULL, participant_id = NULL", 0, 0},
      {"shared, no participant", "shared_at = 5, participant_id = NULL", 2, 0},
      {"shared", "shared_at = 5, participant_id = 'p1', rev_counter_next = 7", 8, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    db->execute("DELETE FROM deletions");
    // When a column is set twice in one UPDATE, SQLite uses the rightmost value, so the third case
    // ends with 7 and the others with NULL.
    db->execute(QStringLiteral("UPDATE maps SET rev_counter_next = NULL, %1").arg(c.sharing));
    addNode("gone");
    deleteWithTombstones(*db, "nodes", "id = ?", {QStringLiteral("gone")});
    EXPECT_EQ(count("nodes"), 0);
    const auto next = one("SELECT rev_counter_next FROM maps")["rev_counter_next"];
    // Zero can stand for NULL because the counters handed out start at 1.
    EXPECT_EQ(sql::isNull(next) ? 0 : std::get<qint64>(next), c.counterAfter);
    EXPECT_EQ(count("deletions"), c.tombstones);
  }
  // Reads the tombstone left by the last case, so "shared" has to stay at the end of the list.
  const auto tombstone = one("SELECT * FROM deletions");
  EXPECT_EQ(std::get<QString>(tombstone["id"]).size(), 32);
  EXPECT_EQ(tombstone["table_name"], SqlValue(QStringLiteral("nodes")));
  EXPECT_EQ(tombstone["origin_id"], SqlValue(QStringLiteral("gone")));
  EXPECT_EQ(tombstone["rev_author"], SqlValue(QStringLiteral("p1")));
  EXPECT_EQ(tombstone["rev_counter"], SqlValue(qint64(7)));
  // A delete advances the participant's entry just as an edit does.
  EXPECT_EQ(one("SELECT max_counter FROM map_version_vectors WHERE participant_id = 'p1'")["max_counter"],
            SqlValue(qint64(7)));

  // Deleting the same origin again replaces its tombstone with the later one.
  addNode("gone");
  deleteWithTombstones(*db, "nodes", "id = ?", {QStringLiteral("gone")});
  EXPECT_EQ(count("deletions"), 1);
  // The counter stood at 8 after the first delete, and the new tombstone takes that number.
  EXPECT_EQ(one("SELECT rev_counter FROM deletions")["rev_counter"], SqlValue(qint64(8)));
}

TEST_F(StampedWritesTest, OnlySyncedTablesCanBeStampedOrTombstoned) {
  EXPECT_THROW(deleteWithTombstones(*db, "provider_credentials", "1 = 1", {}), ArgumentError);
  // A table name can't be a bound parameter, so a name outside the synced tables is refused before
  // it reaches any SQL.
  EXPECT_THROW(stampRevisions(*db, "nodes\"; DROP TABLE maps; --", "m1", {"x"}), ArgumentError);
  EXPECT_EQ(count("maps"), 1);
}

} // namespace
} // namespace corvane::store
