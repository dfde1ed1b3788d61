/*
 * Checks version vectors, which hold the highest counter seen for each author, and what sharing a
 * map stores about them. The first tests work on values alone: reading and writing JSON, merging,
 * and relating two stamps through the vectors of both sides. The last one runs against the
 * database and follows one map from its participant id through sharing and an edit to the record
 * of a peer.
 */
#include "map_store_fixture.h"

#include "app/log/errors.h"

namespace corvane::test {
namespace {

using Json = nlohmann::ordered_json;

VersionVector vectorOf(std::initializer_list<VersionVector::Entry> entries) { return VersionVector::fromCounts(entries); }

TEST(VersionVectorTest, OnlyCountersThatAreIntegersAboveZeroAreKept) {
  // Zero, negative, text and fractional counters are dropped without an error, so only "a" is
  // left. Null and an empty object give an empty vector, but an array throws.
  const auto read = VersionVector::fromJson(Json::parse(R"({"a": 3, "b": 0, "c": -2, "d": "7", "e": 1.5})"));
  EXPECT_EQ(read.entries(), QList<VersionVector::Entry>({{"a", 3}}));
  EXPECT_TRUE(VersionVector::fromJson(Json()).isEmpty());
  EXPECT_TRUE(VersionVector::fromJson(Json::object()).isEmpty());
  EXPECT_THROW(VersionVector::fromJson(Json::parse("[1]")), FormatException);
  EXPECT_EQ(vectorOf({{"a", 0}, {"b", 2}}).entries(), QList<VersionVector::Entry>({{"b", 2}}));
  EXPECT_EQ(read.toJson().dump(), R"({"a":3})");
  EXPECT_EQ(vectorOf({{"a", 3}, {"b", 1}}).toString(), "VersionVector({a: 3, b: 1})");
}

TEST(VersionVectorTest, SeeingMergingAndEquality) {
  // A stamp is seen when its counter is not above the author's entry, and an unknown author counts
  // as 0. So a:2 is seen and a:3 is not, while z:0 and z:-1 are seen and z:1 is not.
  const auto v = vectorOf({{"a", 2}, {"b", 5}});
  struct Case {
    VersionStamp stamp;
    bool seen;
  };
  for (const auto& [stamp, seen] : {Case{{"a", 2}, true}, Case{{"a", 3}, false}, Case{{"z", 0}, true},
                                    Case{{"z", -1}, true}, Case{{"z", 1}, false}}) {
    SCOPED_TRACE(stamp.author.toStdString() + " " + std::to_string(stamp.counter));
    EXPECT_EQ(v.hasSeen(stamp), seen);
  }
  // The larger counter wins for each author: a is max(2, 4) = 4, and b and c come over from the
  // side that has them.
  EXPECT_EQ(v.mergeMax(vectorOf({{"a", 4}, {"c", 1}})), vectorOf({{"a", 4}, {"b", 5}, {"c", 1}}));
  // Comparing entries() also checks their order, which the equality of vectors ignores, as the
  // swapped pair below shows.
  EXPECT_EQ(v.mergeMax({}).entries(), v.entries());
  EXPECT_EQ(VersionVector().mergeMax(v).entries(), v.entries());
  EXPECT_EQ(vectorOf({{"b", 5}, {"a", 2}}), v);
  EXPECT_NE(vectorOf({{"a", 1}}), vectorOf({{"a", 1}, {"b", 2}}));
}

TEST(VersionVectorTest, RelateTakesTheFirstRuleThatHolds) {
  const auto local = vectorOf({{"me", 5}, {"peer", 2}});
  const auto incoming = vectorOf({{"me", 3}, {"peer", 6}});
  // Equal stamps are settled before the vectors are looked at; then local's view is asked, then
  // incoming's. For "neither saw the other", local knows peer up to 2 and not 6, and incoming
  // knows me up to 5 only as 3, so they are concurrent. With peer:2 and me:3 both sides have seen
  // the other, and local wins by being asked first.
  const struct {
    const char* name;
    VersionStamp incomingStamp;
    VersionStamp localStamp;
    VersionVector localVector;
    VersionVector incomingVector;
    CausalRelation expected;
  } cases[] = {
      {"equal stamps, neither vector knows the author", {"x", 9}, {"x", 9}, {}, {}, CausalRelation::alreadySeen},
      {"local has seen the incoming version", {"peer", 2}, {"me", 5}, local, incoming, CausalRelation::localWins},
      {"incoming saw the local version", {"peer", 6}, {"me", 3}, local, incoming, CausalRelation::incomingWins},
      {"neither saw the other", {"peer", 6}, {"me", 5}, local, incoming, CausalRelation::concurrent},
      {"both saw each other: local first", {"peer", 2}, {"me", 3}, local, incoming, CausalRelation::localWins},
      {"same author, other counter, empty vectors", {"x", 2}, {"x", 1}, {}, {}, CausalRelation::concurrent},
      {"incoming counter 0 is always seen", {"x", 0}, {"y", 4}, {}, {}, CausalRelation::localWins},
  };
  for (const auto& c : cases) {
    const CausalRelation relation = relate(c.incomingStamp, c.localStamp, c.localVector, c.incomingVector);
    // Compared as text, so a failure prints the names of the relations.
    EXPECT_EQ(causalRelationText(relation), causalRelationText(c.expected)) << c.name;
  }
  EXPECT_EQ(causalRelationText(CausalRelation::incomingWins), "CausalRelation.incomingWins");
}

TEST(VersionVectorTest, StampsWriteTheirJsonForm) {
  EXPECT_EQ(VersionStamp({"peer", 12}).toJson().dump(), R"({"author":"peer","counter":12})");
  // The plain json type, unlike the ordered one used above, has to be accepted as well.
  nlohmann::json unordered = nlohmann::json::parse(R"({"a": 3, "b": "x"})");
  EXPECT_EQ(VersionVector::fromJson(unordered), vectorOf({{"a", 3}}));
}

using SharingStateTest = MapStoreFixture;

TEST_F(SharingStateTest, ParticipantSharingPeersAndTheStoredVector) {
  db().execute("INSERT INTO maps (id, title, source_format, created_at, modified_at) VALUES ('m', 'T', 'native', 1, 1)");
  // A map that does not exist is passed over: no error, and no row that would upset the one-row
  // queries below.
  store.ensureMapParticipant("missing");
  store.ensureMapParticipant("m");
  const auto participant = value("SELECT participant_id FROM maps");
  EXPECT_EQ(std::get<QString>(participant).size(), 36);
  EXPECT_EQ(counterOf("m"), 1);
  store.markMapShared("m", at(500));
  // Sharing keeps the participant the map already has; a new id would cut it off from revisions
  // stamped before.
  EXPECT_EQ(value("SELECT participant_id FROM maps"), participant);
  EXPECT_EQ(value("SELECT shared_at FROM maps"), sql::SqlValue(qint64(500)));

  store.renameMap("m", "Renamed");
  // The rename is stamped with counter 1, the value counterOf gave above, under the map's own
  // participant.
  EXPECT_EQ(store.loadVersionVector("m"), vectorOf({{std::get<QString>(participant), 1}}));
  // A stored zero is left out on loading, just as in fromCounts.
  db().execute("INSERT INTO map_version_vectors (map_id, participant_id, max_counter) VALUES ('m', 'zero', 0)");
  EXPECT_EQ(store.loadVersionVector("m").entries().size(), 1);

  store.upsertSyncPeer(at(10), "m", "peer", vectorOf({{"a", 1}}));
  const auto id = value("SELECT id FROM sync_peers");
  store.upsertSyncPeer(at(20), "m", "peer", vectorOf({{"a", 4}}));
  const auto peers = store.syncPeersOfMap("m");
  ASSERT_EQ(peers.size(), 1);
  // The second upsert for the same map and peer updates the row in place: the id stays, while time
  // and vector are replaced.
  EXPECT_EQ(sql::SqlValue(peers[0].id), id);
  EXPECT_EQ(peers[0].lastSyncedAt, at(20));
  EXPECT_EQ(peers[0].peerVectorJson, R"({"a":4})");
}

} // namespace
} // namespace corvane::test
