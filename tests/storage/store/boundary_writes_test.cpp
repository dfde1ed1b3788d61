/*
 * Writes boundaries through the store functions and checks the rows, their revision stamps and the
 * records of deletions. The cases cover replacing a boundary's members, upserting several
 * boundaries at once and deleting one from a shared map.
 */
#include "store_fixture.h"
#include "storage/schema/table_object.h"
#include "storage/store/boundary_writes.h"

namespace corvane::store {
namespace {

using sql::SqlValue;

class BoundaryWritesTest : public StoreFixture {
 protected:
  void SetUp() override {
    // The base set-up has to come first, since the insert below already uses `db`.
    StoreFixture::SetUp();
    db->execute("INSERT INTO boundaries (id, map_id, sheet_id, node_ids_json, title, style_json) VALUES "
                "('b1', 'm1', 's1', '[\"a\",\"b\"]', 'Group', '{\"c\":1}')");
  }
};

TEST_F(BoundaryWritesTest, NewMembersKeepTheRestOfTheRowAndStampIt) {
  // The function takes the whole current row, and the new list replaces the old one: `a` is gone
  // and not merged with `b` and `c`.
  setBoundaryNodeIds(*db, one("SELECT * FROM boundaries WHERE id = 'b1'"), {"b", "c"});
  EXPECT_EQ(count("boundaries"), 1);
  const auto row = one("SELECT * FROM boundaries");
  EXPECT_EQ(row["node_ids_json"], SqlValue(QStringLiteral("[\"b\",\"c\"]")));
  EXPECT_EQ(row["title"], SqlValue(QStringLiteral("Group")));
  EXPECT_EQ(row["style_json"], SqlValue(QStringLiteral("{\"c\":1}")));
  EXPECT_EQ(row["origin_id"], SqlValue(QStringLiteral("b1")));
  EXPECT_EQ(row["rev_counter"], SqlValue(qint64(1)));
  // The row took number 1 from the map's counter, which now offers 2 for the next change.
  EXPECT_EQ(one("SELECT rev_counter_next FROM maps")["rev_counter_next"], SqlValue(qint64(2)));
}

TEST_F(BoundaryWritesTest, UpsertsInsertNewBoundariesAndRefuseIncompleteOnes) {
  upsertBoundaries(*db, {});
  // `b2` is new and `b1` exists. For `b1`, the title set to nullopt is written as NULL, while the
  // style, not mentioned at all, keeps its stored value.
  upsertBoundaries(*db, {schema::BoundariesCompanion{.id = QStringLiteral("b2"), .mapId = QStringLiteral("m1"),
                                                     .sheetId = QStringLiteral("s1"), .nodeIdsJson = QStringLiteral("[]")},
                         schema::BoundariesCompanion{.id = QStringLiteral("b1"), .mapId = QStringLiteral("m1"),
                                                     .sheetId = QStringLiteral("s1"),
                                                     .nodeIdsJson = QStringLiteral("[\"a\"]"), .title = std::nullopt}});
  EXPECT_EQ(count("boundaries"), 2);
  EXPECT_TRUE(sql::isNull(one("SELECT title FROM boundaries WHERE id = 'b1'")["title"]));
  EXPECT_EQ(one("SELECT style_json FROM boundaries WHERE id = 'b1'")["style_json"],
            SqlValue(QStringLiteral("{\"c\":1}")));
  // Both rows of the one call carry the same number, and the empty call before it used none up.
  EXPECT_EQ(std::get<qint64>(one("SELECT COUNT(*) AS n FROM boundaries WHERE rev_counter = 1")["n"]), 2);

  // Neither a sheet nor a node list is given, so the row is refused before anything is stored.
  EXPECT_THROW(upsertBoundaries(*db, {schema::BoundariesCompanion{.id = QStringLiteral("b3"),
                                                                   .mapId = QStringLiteral("m1")}}),
               schema::InvalidDataError);
  EXPECT_EQ(count("boundaries"), 2);
}

TEST_F(BoundaryWritesTest, DeletingABoundaryOfASharedMapLeavesATombstone) {
  // The deletion is recorded for a map that is shared, so the map is marked as such first.
  db->execute("UPDATE maps SET shared_at = 5, participant_id = 'p1'");
  deleteBoundary(*db, "b1");
  EXPECT_EQ(count("boundaries"), 0);
  // The record names the table the deleted row came from.
  EXPECT_EQ(one("SELECT table_name FROM deletions")["table_name"], SqlValue(QStringLiteral("boundaries")));
}

} // namespace
} // namespace corvane::store
