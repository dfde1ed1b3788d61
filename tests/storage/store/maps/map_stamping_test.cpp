/*
 * Checks how the store marks its writes with revisions: which writes take a number from the map's
 * counter, which rows carry it, and which origin id a row ends with. Maps and nodes are set up
 * with plain SQL, so they start without a stamp; the store then writes, and the result is read
 * back column by column. A stamped write takes the current counter, or 1 if that is lower, puts it
 * on its rows and in the map's version vector, and leaves the counter one higher.
 */
#include "map_store_fixture.h"

namespace corvane::test {
namespace {

// A row written with or without an origin id and the origin id it ends with.
struct OriginCase {
  const char* name;
  QString id;
  // Two levels, because leaving the column out and writing null to it are different writes. An
  // empty outer optional leaves it out; an outer one holding an empty inner one, as
  // `std::optional<QString>()` gives here, writes null.
  std::optional<std::optional<QString>> origin; // none: the write names no origin id
  QString stored;
  bool withText = true; // the write sets the node's text
};

class MapStampingTest : public MapStoreFixture {
 protected:
  // Map `m` with sheet, node `m-n` (modified at 1) and relation `m-e`, never stamped.
  void addMap(const QString& m) {
    // Written by SQL because the store's own writes could stamp the rows, and the tests need to
    // see the first stamp arrive.
    db().execute("INSERT INTO maps (id, title, source_format, created_at, modified_at) VALUES (?, 'T', 'native', 1, 1)", {m});
    db().execute("INSERT INTO sheets (id, map_id, title, root_node_id) VALUES (?, ?, 'S', ?)", {m + "-s", m, m + "-n"});
    db().execute("INSERT INTO nodes (id, map_id, sheet_id, created_at, modified_at) VALUES (?, ?, ?, 1, 1)",
                 {m + "-n", m, m + "-s"});
    // The relation joins the node to itself, which spares a second node; it is there to be
    // deleted.
    db().execute("INSERT INTO edges (id, map_id, sheet_id, source_id, target_id) VALUES (?, ?, ?, ?, ?)",
                 {m + "-e", m, m + "-s", m + "-n", m + "-n"});
  }
  qint64 vectorOf(const QString& m) {
    const auto max = rows("SELECT max_counter FROM map_version_vectors WHERE map_id = ?", {m});
    // A map without a vector row counts as 0, which no stamped write leaves behind, since the
    // lowest number taken is 1.
    return max.isEmpty() ? 0 : std::get<qint64>(max.first()["max_counter"]);
  }
  sql::SqlValue stampOf(const QString& table, const QString& id) {
    // The table name is put into the text because SQL parameters can stand for values but not for
    // names. A row without a stamp gives null.
    return value(QStringLiteral("SELECT rev_counter FROM %1 WHERE id = ?").arg(table), {id});
  }
  // Nodes of map `m` with the text "old", some with an origin id stored and some without.
  void addNodesWithOrigins() {
    // Needs addMap("m") first, as the rows refer to map `m` and sheet `m-s`. Each node is named
    // after the case that uses it, so a change here has to be matched in the tests below.
    db().execute("INSERT INTO nodes (id, map_id, sheet_id, created_at, modified_at, origin_id, node_text) VALUES "
                 "('kept', 'm', 'm-s', 1, 1, 'stored', 'old'), ('renamed', 'm', 'm-s', 1, 1, 'stored-2', 'old'), "
                 "('unset', 'm', 'm-s', 1, 1, NULL, 'old'), ('cleared', 'm', 'm-s', 1, 1, 'stored-3', 'old'), "
                 "('bare', 'm', 'm-s', 1, 1, NULL, 'old')");
  }
  // Node `id` holds `text` and `origin` and carries the map's participant and `counter` as its stamp.
  void expectStampedNode(const QString& id, const QString& text, const QString& origin, qint64 counter) {
    const auto row = rows("SELECT node_text, origin_id, rev_author, rev_counter FROM nodes WHERE id = ?", {id});
    // Leaves this helper, not the calling test, when the row is missing; without it first() would
    // be called on an empty list.
    ASSERT_EQ(row.size(), 1);
    EXPECT_EQ(row.first()["node_text"], sql::SqlValue(text));
    EXPECT_EQ(row.first()["origin_id"], sql::SqlValue(origin));
    // Compared with the participant the map has at this moment, because the store gives the map
    // its id during a write and the test cannot know it beforehand.
    EXPECT_EQ(row.first()["rev_author"], value("SELECT participant_id FROM maps WHERE id = 'm'"));
    EXPECT_EQ(row.first()["rev_counter"], sql::SqlValue(counter));
  }
};

TEST_F(MapStampingTest, EachWriteOfTheStoreIsStampedOrNotAsItsKindSays) {
  // nothingIssued is stricter than unstamped: not a single statement may run, so an empty list has
  // to return before any transaction is begun.
  enum class Effect { stamped, unstamped, nothingIssued };
  struct Case {
    const char* name;
    std::function<void(AppDatabase&, const QString& m)> write;
    Effect effect;
    const char* stampedTable;  // whose row carries the new stamp
    bool shared = false;
    // Rows expected in the deletions table. The default of 0 is checked too, so an ordinary write
    // that left one behind would fail.
    qint64 tombstones = 0;
  };
  const auto nodeText = [](const QString& text) {
    schema::NodesCompanion c;
    c.nodeText = text;
    return c;
  };
  const Case cases[] = {
      {"rename", [](AppDatabase& s, const QString& m) { s.renameMap(m, "New"); }, Effect::stamped, "maps"},
      {"display options", [](AppDatabase& s, const QString& m) { s.saveDisplayOptions(m, MapDisplayOptions{}); },
       Effect::stamped, "maps"},
      {"node update", [&](AppDatabase& s, const QString& m) { s.updateNodes(m, {{m + "-n", nodeText("x")}}); },
       Effect::stamped, "nodes"},
      {"node upsert",
       [](AppDatabase& s, const QString& m) { s.upsertNodes({makeNode(m + "-n", m, m + "-s", std::nullopt).toRow()}); },
       Effect::stamped, "nodes"},
      {"marked modified", [](AppDatabase& s, const QString& m) { s.markMapModified(m); }, Effect::unstamped, nullptr},
      {"marked opened", [](AppDatabase& s, const QString& m) { s.markMapOpened(m); }, Effect::unstamped, nullptr},
      {"positions", [](AppDatabase& s, const QString& m) { s.updateNodePositions({{m + "-n", {1.5, 2.5}}}); },
       Effect::unstamped, nullptr},
      {"no node companions", [](AppDatabase& s, const QString& m) { s.writeNodeCompanions(m, {}); },
       Effect::nothingIssued, nullptr},
      {"no nodes", [](AppDatabase& s, const QString&) { s.upsertNodes({}); }, Effect::nothingIssued, nullptr},
      {"no boundaries", [](AppDatabase& s, const QString&) { s.upsertBoundaries({}); }, Effect::nothingIssued, nullptr},
      {"no contributions", [](AppDatabase& s, const QString&) { s.deleteAiContributions({}); }, Effect::nothingIssued,
       nullptr},
      {"no ids to stamp", [](AppDatabase& s, const QString& m) { s.stampRevisions("nodes", m, {}); },
       Effect::nothingIssued, nullptr},
      {"relation deleted, unshared", [](AppDatabase& s, const QString& m) { s.deleteRelation(m + "-e"); },
       Effect::unstamped, nullptr},
      {"relation deleted, shared", [](AppDatabase& s, const QString& m) { s.deleteRelation(m + "-e"); },
       Effect::stamped, nullptr, true, 1},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own map, numbered by its place in the table. The checks after the loop
    // use these numbers: m2 is the node update, m6 the positions and m13 the relation deleted from
    // a shared map. A case inserted above them shifts the numbers.
    const QString m = QStringLiteral("m%1").arg(index++);
    addMap(m);
    // Sharing comes before the counter is read, so whatever it does to the map is not taken for an
    // effect of the write. It decides the last two cases: the same deletion leaves a stamped
    // tombstone in a shared map and none in an unshared one.
    if (c.shared) store.markMapShared(m, at(1'000));
    const qint64 before = counterOf(m);
    const QStringList issued = statementsOf([&] { c.write(store, m); });
    if (c.effect == Effect::nothingIssued) {
      EXPECT_EQ(issued, QStringList());
      // No statement ran, so there is no counter or stamp to compare.
      continue;
    }
    const qint64 after = counterOf(m);
    if (c.effect == Effect::stamped) {
      // A map's first stamp starts its counter at 1.
      const qint64 taken = std::max<qint64>(before, 1);
      EXPECT_EQ(after, taken + 1);
      EXPECT_EQ(vectorOf(m), taken);
      if (c.stampedTable) {
        // The maps table is keyed by the map's own id, the other stamped table by the node's.
        EXPECT_EQ(stampOf(c.stampedTable, QString(c.stampedTable) == "maps" ? m : m + "-n"), sql::SqlValue(taken));
      }
    } else {
      // An unstamped write must leave all four places alone: counter, vector, map row and node
      // row.
      EXPECT_EQ(after, before);
      EXPECT_EQ(vectorOf(m), 0);
      EXPECT_TRUE(sql::isNull(stampOf("maps", m)));
      EXPECT_TRUE(sql::isNull(stampOf("nodes", m + "-n")));
    }
    EXPECT_EQ(count("deletions", "map_id = ?", {m}), c.tombstones);
  }
  // Positions alone leave the node's modified time as it was.
  EXPECT_EQ(value("SELECT modified_at FROM nodes WHERE id = 'm6-n'"), sql::SqlValue(qint64(1)));
  EXPECT_EQ(value("SELECT position_x FROM nodes WHERE id = 'm6-n'"), sql::SqlValue(1.5));
  // A node update moves its modified time on.
  EXPECT_GT(std::get<qint64>(value("SELECT modified_at FROM nodes WHERE id = 'm2-n'")), 1);
  // The tombstone carries 1, the first number there is, so marking the map as shared did not use
  // one up.
  EXPECT_EQ(value("SELECT rev_counter FROM deletions WHERE map_id = 'm13'"), sql::SqlValue(qint64(1)));
}

TEST_F(MapStampingTest, TheFirstWriteTakesCounterOneAndTheNextTwoWithTheVectorFollowing) {
  addMap("m");
  // Traced: the first rename stamps 1 and leaves counter 2 and vector 1; the second stamps 2 and
  // leaves counter 3 and vector 2.
  for (qint64 expected : {1, 2}) {
    store.renameMap("m", QStringLiteral("Title %1").arg(expected));
    EXPECT_EQ(stampOf("maps", "m"), sql::SqlValue(expected));
    EXPECT_EQ(counterOf("m"), expected + 1);
    EXPECT_EQ(vectorOf("m"), expected);
  }
  // addMap names no origin id, so the map got its own id as origin from the stamped write.
  EXPECT_EQ(value("SELECT origin_id FROM maps"), sql::SqlValue(QStringLiteral("m")));
}


// An upsert stamps its rows as it writes them; the rows end as a write followed by a stamp leaves
// them: the origin id named, else the one stored, else the row's id; one counter for the write.
TEST_F(MapStampingTest, AnUpsertStampsEachRowAsItWritesIt) {
  addMap("m");
  const auto nodeRow = [](const QString& id, std::optional<std::optional<QString>> origin) {
    schema::NodesCompanion c;
    c.id = id;
    c.mapId = QStringLiteral("m");
    c.sheetId = QStringLiteral("m-s");
    // The text is the id, so the check at the end can tell that each row got its own values and
    // that "old" was replaced in the rows already there.
    c.nodeText = id;
    c.createdAt = at(1);
    c.modifiedAt = at(2);
    // Setting the field, even to null, makes the column part of the write; leaving it unset keeps
    // it out, and then the stored origin has to survive.
    if (origin) c.originId = *origin;
    return c;
  };
  // Has to come before the upsert, so that four of the six rows meet an existing id and take the
  // update path, while the two new ones are inserted.
  addNodesWithOrigins();
  using Case = OriginCase;
  const std::vector<Case> cases{
      {"a new row takes its id", "new", std::nullopt, "new"},
      {"a new row naming an origin keeps it", "new-named", std::optional<QString>("from-elsewhere"), "from-elsewhere"},
      {"an existing row keeps the origin stored", "kept", std::nullopt, "stored"},
      {"an existing row naming another origin takes it", "renamed", std::optional<QString>("other"), "other"},
      {"an existing row without one takes its id", "unset", std::nullopt, "unset"},
      {"a null origin named falls back to the id", "cleared", std::optional<QString>(), "cleared"},
  };
  QList<schema::NodesCompanion> rowsToWrite;
  for (const Case& c : cases) rowsToWrite << nodeRow(c.id, c.origin);
  const qint64 before = counterOf("m");
  store.upsertNodes(rowsToWrite);
  const qint64 taken = std::max<qint64>(before, 1);
  // Six rows go up by one and not by six: with a first number of 1, all of them carry 1 and the
  // counter stands at 2.
  EXPECT_EQ(counterOf("m"), taken + 1);
  EXPECT_EQ(vectorOf("m"), taken);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectStampedNode(c.id, c.id, c.stored, taken);
  }
}

// A node update stamps each row in the update that writes it; the rows end as the update followed
// by a stamp leaves them, a companion without columns included, and one counter serves the write.
TEST_F(MapStampingTest, ANodeUpdateStampsEachRowAsItWritesIt) {
  addMap("m");
  addNodesWithOrigins();
  using Case = OriginCase;
  const std::vector<Case> cases{
      {"a row keeps the origin stored", "kept", std::nullopt, "stored"},
      {"a row naming another origin takes it", "renamed", std::optional<QString>("other"), "other"},
      {"a row without one takes its id", "unset", std::nullopt, "unset"},
      {"a null origin named falls back to the id", "cleared", std::optional<QString>(), "cleared"},
      {"a companion without columns is stamped only", "bare", std::nullopt, "bare", false},
  };
  const auto nodeText = [](const QString& text) {
    schema::NodesCompanion c;
    c.nodeText = text;
    return c;
  };
  QHash<QString, schema::NodesCompanion> changes;
  for (const Case& c : cases) {
    schema::NodesCompanion companion;
    // For "bare" neither field is set, so the companion has no column to write. The row must still
    // be stamped and keep its text "old".
    if (c.withText) companion.nodeText = QStringLiteral("new");
    if (c.origin) companion.originId = *c.origin;
    changes.insert(c.id, companion);
  }
  // An id without a row, in the same write as the real ones. It must not fail the write, and an
  // update must not turn it into a new node, as the count further down checks.
  changes.insert(QStringLiteral("missing"), nodeText("nowhere"));
  // The map has no participant yet, so the one found after the write was created by it.
  ASSERT_TRUE(sql::isNull(value("SELECT participant_id FROM maps WHERE id = 'm'")));
  const qint64 before = counterOf("m");
  store.writeNodeCompanions("m", changes);
  const qint64 taken = std::max<qint64>(before, 1);
  EXPECT_EQ(counterOf("m"), taken + 1);
  EXPECT_EQ(vectorOf("m"), taken);
  const sql::SqlValue participant = value("SELECT participant_id FROM maps WHERE id = 'm'");
  // Tells a real id from null, which a comparison of the author with the map's participant would
  // not do if both were missing.
  EXPECT_TRUE(std::holds_alternative<QString>(participant));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectStampedNode(c.id, c.withText ? "new" : "old", c.stored, taken);
  }
  EXPECT_EQ(count("nodes", "id = 'missing'"), 0);
  // The next write keeps the participant and takes the next counter.
  store.updateNodes("m", {{"kept", nodeText("again")}});
  EXPECT_EQ(value("SELECT participant_id FROM maps WHERE id = 'm'"), participant);
  // With 1 taken by the first write, this row now carries 2.
  EXPECT_EQ(value("SELECT rev_counter FROM nodes WHERE id = 'kept'"), sql::SqlValue(taken + 1));
}

} // namespace
} // namespace corvane::test
