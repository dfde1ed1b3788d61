/*
 * Checks storing, loading and deleting whole map documents against a real database. Documents are
 * written through the store and read back, while rows that a document does not contain, and
 * damaged ones, are put in with plain SQL. Triggers that refuse a statement show that a failing
 * write or delete leaves the earlier state in place. For large maps, the batched and two-part
 * loads are held against a plain reading row by row, which serves as the reference for node order
 * and for the error reported. Several tests also look at the statements issued, since their order
 * or form is part of what must hold.
 */
#include "map_store_fixture.h"

#include "app/log/errors.h"
#include "storage/schema/date_time_text.h"
#include "storage/schema/table_definitions.h"
#include "storage/sql/database_error.h"
#include "storage/store/maps/record_rows.h"
#include "storage/store/maps/row_columns.h"

namespace corvane::test {
namespace {

using MapDocumentStoreTest = MapStoreFixture;

// Rows of every kind that hang on map m1 besides the document itself.
void addSideRows(sql::Connection& db) {
  db.execute("INSERT INTO node_chat_messages (id, map_id, node_id, role, content, created_at) VALUES ('c1', 'm1', "
             "'m1-s0-b-first', 'user', 'hi', 1)");
  db.execute("INSERT INTO map_chat_messages (id, map_id, role, content, created_at) VALUES ('mc1', 'm1', 'user', 'hi', 1)");
  db.execute("INSERT INTO ai_contributions (id, node_id, map_id, contribution_type, model_name, added_at) VALUES ('a1', "
             "'m1-s0-b-first', 'm1', 'extend', 'model', 1)");
  db.execute("INSERT INTO deletions (id, map_id, table_name, origin_id, rev_author, rev_counter, deleted_at) VALUES "
             "('d1', 'm1', 'nodes', 'x', 'p', 1, 1)");
  db.execute("INSERT INTO sync_peers (id, map_id, peer_participant_id, last_synced_at, peer_vector_json) VALUES ('sp1', "
             "'m1', 'peer', 1, '{}')");
  db.execute("INSERT INTO map_view_states (map_id, sheet_id, scale, centre_dx, centre_dy, saved_at) VALUES ('m1', "
             "'m1-s0', 1, 0, 0, 1)");
  // The run's nodes and events below carry a run_id and no map_id. They belong to the map only
  // through this row, which is why the delete test has to count them differently.
  db.execute("INSERT INTO analysis_runs (id, map_id, root_path, perspective, model_id, max_level, state, started_at_ms, "
             "updated_at_ms) VALUES ('run1', 'm1', '/src', 'p', 'model', 2, 'done', 1, 1)");
  db.execute("INSERT INTO analysis_run_nodes (run_id, node_key, position, kind, title, level, status) VALUES ('run1', "
             "'k', 0, 'file', 'T', 0, 'done')");
  db.execute("INSERT INTO analysis_run_events (run_id, kind, payload_json, at_ms) VALUES ('run1', 'start', '{}', 1)");
}

TEST_F(MapDocumentStoreTest, AThreeSheetDocumentLoadsBackEqualAndItsDeleteLeavesNoRowAnywhere) {
  const MapDocument document = threeSheetDocument();
  store.insertMapDocument(document);
  const MapDocument loaded = store.loadMapDocument("m1");
  EXPECT_EQ(loaded, document);
  // Stored times come back as the stored instants on the local clock, shared or not between rows.
  for (const MapNode& node : loaded.nodes) {
    // QDateTime equality compares instants, so the comparison above would accept a time still held
    // in UTC. The text shows the clock reading without an offset, so it differs unless the time is
    // already local.
    for (const QDateTime& time : {node.createdAt, node.modifiedAt}) {
      EXPECT_EQ(isoDateTimeText(time), isoDateTimeText(time.toLocalTime()));
    }
  }

  // A second map must survive the delete of the first.
  store.insertMapDocument(threeSheetDocument("m2"));
  addSideRows(db());
  store.deleteMap("m1");
  // Going through the schema's own table list brings a newly added table under this check by
  // itself. Such a table needs a map_id column or an exception here, or the count query fails.
  for (const auto* table : schema::kAllTables) {
    const QString name = schema::toQString(table->name);
    if (name == "provider_credentials") continue;
    // The trailing underscore matters: it matches analysis_run_nodes and analysis_run_events but
    // not analysis_runs, which has a map_id. For the matches the condition "1" counts every row,
    // which works because only m1 was given a run.
    const bool byRun = name.startsWith("analysis_run_");
    SCOPED_TRACE(name.toStdString());
    EXPECT_EQ(count(name, byRun ? "1" : name == "maps" ? "id = 'm1'" : "map_id = 'm1'"), 0);
  }
  EXPECT_EQ(store.loadMapDocument("m2"), threeSheetDocument("m2"));
}

TEST_F(MapDocumentStoreTest, LoadedTimesReadOnTheLocalClockOnBothSidesOfADaylightSavingChange) {
  // TZ belongs to the whole process, so the old value is kept and put back at the end. A null
  // array means that the variable was not set, which is different from set but empty.
  const QByteArray zone = qgetenv("TZ");
  qputenv("TZ", "Europe/Berlin");
  MapDocument document = threeSheetDocument();
  // 2023-03-26 00:59:59 and 01:00:00 UTC: the last second of winter time and the first of summer time.
  document.nodes[0].createdAt = QDateTime::fromSecsSinceEpoch(1'679'792'399, Qt::UTC);
  document.nodes[0].modifiedAt = QDateTime::fromSecsSinceEpoch(1'679'792'400, Qt::UTC);
  store.insertMapDocument(document);
  const MapNode loaded = store.loadMapDocument("m1").nodes[0];
  // The two instants are one second apart, yet their local texts differ by an hour and a second:
  // 00:59:59 UTC is read at +1 hour and 01:00:00 UTC at +2. An offset worked out once and reused
  // for both rows would get one of them wrong.
  EXPECT_EQ(isoDateTimeText(loaded.createdAt), "2023-03-26T01:59:59.000");
  EXPECT_EQ(isoDateTimeText(loaded.modifiedAt), "2023-03-26T03:00:00.000");
  EXPECT_EQ(loaded.modifiedAt, document.nodes[0].modifiedAt);
  if (zone.isNull()) {
    qunsetenv("TZ");
  } else {
    qputenv("TZ", zone);
  }
}

TEST_F(MapDocumentStoreTest, DeletingAMapRemovesAnalysisEventsAndRunNodesBeforeTheRunsAndTheMapLast) {
  store.insertMapDocument(threeSheetDocument());
  addSideRows(db());
  QStringList deletes;
  // Field 2, counted from zero, of "DELETE FROM edges ..." is the table name, so the list shows
  // the tables in the order they were emptied.
  for (const QString& sql : statementsOf([&] { store.deleteMap("m1"); }))
    if (sql.startsWith("DELETE")) deletes << sql.section(' ', 2, 2);
  EXPECT_EQ(deletes, QStringList({"node_chat_messages", "map_chat_messages", "ai_contributions", "edges", "boundaries",
                                  "named_styles", "nodes", "sheets", "deletions", "sync_peers", "map_version_vectors",
                                  "map_view_states", "analysis_run_events", "analysis_run_nodes", "analysis_runs",
                                  "maps"}));
  // The side row in this table is gone and deleting the map has added no new tombstones.
  EXPECT_EQ(count("deletions"), 0);
}

TEST_F(MapDocumentStoreTest, WritingADocumentTwiceKeepsOneRowPerIdAndTakesOneCounterPerStampedWrite) {
  const MapDocument document = threeSheetDocument();
  store.insertMapDocument(document);
  // The map row, three sheets, then nodes, relations, named styles and boundaries: eight writes.
  EXPECT_EQ(counterOf("m1"), 9);
  const auto participant = value("SELECT participant_id FROM maps");
  store.insertMapDocument(document);
  // The counter holds the next value to hand out. The first write used 1 to 8, the second 9 to 16:
  // the map 9, the sheets 10 to 12, all nodes together 13. Hence 13 on every node below, and 16 as
  // the highest value in the version vector.
  EXPECT_EQ(counterOf("m1"), 17);
  EXPECT_EQ(value("SELECT participant_id FROM maps"), participant);
  EXPECT_EQ(count("nodes"), 9);
  EXPECT_EQ(count("sheets"), 3);
  EXPECT_EQ(count("edges"), 3);
  EXPECT_EQ(count("boundaries"), 3);
  EXPECT_EQ(value("SELECT max_counter FROM map_version_vectors"), sql::SqlValue(qint64(16)));
  EXPECT_EQ(count("nodes", "origin_id = id AND rev_counter = 13"), 9);
}

TEST_F(MapDocumentStoreTest, AFailingStepLeavesNothingOfTheDocument) {
  // Boundaries are written last, so the other tables have been filled by the time this fires.
  // RAISE(ABORT) undoes just the refused statement; the earlier ones disappear only if the store
  // rolls back its transaction.
  db().execute("CREATE TRIGGER refuse BEFORE INSERT ON boundaries BEGIN SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_THROW(store.insertMapDocument(threeSheetDocument()), sql::DatabaseError);
  for (const char* table : {"maps", "sheets", "nodes", "edges", "named_styles", "map_version_vectors"})
    EXPECT_EQ(count(table), 0) << table;

  db().execute("DROP TRIGGER refuse");
  store.insertMapDocument(threeSheetDocument("m2"));
  // Nodes, edges and boundaries are deleted before the sheets, so at this point most of the
  // document has already gone and must come back whole.
  db().execute("CREATE TRIGGER refuse BEFORE DELETE ON sheets BEGIN SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_THROW(store.deleteMap("m2"), sql::DatabaseError);
  EXPECT_EQ(store.loadMapDocument("m2"), threeSheetDocument("m2"));
}

TEST_F(MapDocumentStoreTest, LoadingFollowsTheStoredOrderAndReadsOnlyTheMapsOwnSheets) {
  // The inner handler checks the message and throws again, so that EXPECT_THROW can still check
  // the type.
  EXPECT_THROW(
      {
        try {
          store.loadMapDocument("nope");
        } catch (const StateError& error) {
          EXPECT_EQ(error.message(), "Map nope not found");
          throw;
        }
      },
      StateError);

  db().execute("INSERT INTO maps (id, title, source_format, created_at, modified_at) VALUES ('bare', 'B', 'mindnode', 1, 1)");
  // Relations and boundaries of the map whose sheet is not one of its own are not loaded.
  db().execute("INSERT INTO edges (id, map_id, sheet_id, source_id, target_id) VALUES ('e', 'bare', 'elsewhere', 'a', 'b')");
  db().execute("INSERT INTO boundaries (id, map_id, sheet_id, node_ids_json) VALUES ('b', 'bare', 'elsewhere', '[]')");
  // The map has no sheets at all yet. Its stored source format loads as native, and display
  // options that were never written load as the defaults.
  const MapDocument bare = store.loadMapDocument("bare");
  EXPECT_EQ(bare.sourceFormat, SourceFormat::native);
  EXPECT_TRUE(bare.relations.isEmpty());
  EXPECT_TRUE(bare.boundaries.isEmpty());
  EXPECT_EQ(bare.displayOptions, MapDisplayOptions{});

  db().execute("INSERT INTO sheets (id, map_id, title, root_node_id, display_order) VALUES ('late', 'bare', 'L', 'r', 5), "
               "('early', 'bare', 'E', 'r', 1)");
  // The origin ids run against both the node ids and the order of insertion, so n2 can come first
  // only through sorting by origin_id. The sheets above do the same with display_order.
  db().execute("INSERT INTO nodes (id, map_id, sheet_id, created_at, modified_at, origin_id) VALUES ('n1', 'bare', "
               "'early', 1, 1, 'z'), ('n2', 'bare', 'early', 1, 1, 'a')");
  const MapDocument ordered = store.loadMapDocument("bare");
  ASSERT_EQ(ordered.sheets.size(), 2);
  EXPECT_EQ(ordered.sheets[0].id, "early");
  ASSERT_EQ(ordered.nodes.size(), 2);
  EXPECT_EQ(ordered.nodes[0].id, "n2");

  // Text that is not JSON, and valid JSON that is an array instead of an object, must both fail
  // the load rather than give an empty set of properties.
  for (const char* broken : {"'not json'", "'[1, 2]'"}) {
    db().execute(QStringLiteral("UPDATE maps SET properties_json = %1 WHERE id = 'bare'").arg(broken));
    EXPECT_THROW(store.loadMapDocument("bare"), FormatException) << broken;
  }
}

// The message of the format error `read` fails with; empty when it does not.
QString errorOf(const std::function<void()>& read) {
  // Any other exception type passes through and fails the test, so an empty result really means
  // that the reading succeeded.
  try {
    read();
  } catch (const FormatException& error) {
    return error.message();
  }
  return QString();
}

// A map's nodes, read in batches turned into nodes on worker threads, equal its rows read into
// nodes one by one, also when the count given for them is off; a broken row fails the load with
// what the first broken row in that order gives, whichever batch holds it.
TEST_F(MapDocumentStoreTest, ALoadInBatchesGivesTheNodesAndTheFirstErrorOfAReadingRowByRow) {
  MapDocument document = threeSheetDocument(QStringLiteral("big"));
  for (int i = 0; i < 5'000; ++i) {
    const MapSheet& sheet = document.sheets[i % 3];
    MapNode node = makeNode(QStringLiteral("n%1").arg(i), document.id, sheet.id, sheet.rootNodeId);
    // Different periods give the rows a changing mix of filled and empty columns: node 0 has every
    // optional field, node 1 none. Styles and modification times take few distinct values, so many
    // rows share them.
    if (i % 3 == 0) node.tags = {QStringLiteral("t"), QString::number(i % 5)};
    if (i % 7 == 0) node.style.bold = true;
    if (i % 11 == 0) node.style.color = QStringLiteral("#ff0000");
    if (i % 4 == 0) node.attributes = {{QStringLiteral("k"), QString::number(i)}};
    if (i % 5 == 0) {
      node.positionX = i;
      node.positionY = -i;
    }
    if (i % 13 == 0) node.noteHtml = QStringLiteral("<p>note %1</p>").arg(i);
    node.modifiedAt = at(1'700'000'000 + i % 17);
    document.nodes.append(node);
  }
  store.insertMapDocument(document);

  // origin_id equals the node id after an insert and sorts as text, so n10 comes before n2. The
  // expected lists therefore follow this query and not the order in which the document was built.
  const QString nodesSql = QStringLiteral("SELECT ") + store::documentNodeColumns() +
                           QStringLiteral(" FROM nodes WHERE map_id = ? ORDER BY origin_id ASC");
  const sql::SqlArgs args{document.id};
  const auto oneByOne = [&] {
    QList<MapNode> nodes;
    store::forEachRecord<schema::DbNode>(db(), nodesSql, args, [&](schema::DbNode&& row) {
      nodes.append(MapNode::fromRow(std::move(row)));
    });
    return nodes;
  };
  const auto inBatches = [&](qsizetype counted) {
    // The hash of styles is handed to each conversion, while the row-by-row reader passes none.
    // Equal results show that using it does not change a node.
    return store::convertRecordsOnWorkers<schema::DbNode, QHash<QString, NodeStyle>>(
        db(), nodesSql, args, counted,
        [](schema::DbNode&& row, QHash<QString, NodeStyle>& styles) { return MapNode::fromRow(std::move(row), &styles); });
  };
  const QList<MapNode> expected = oneByOne();
  ASSERT_EQ(expected.size(), document.nodes.size());
  EXPECT_EQ(store.loadMapDocument(document.id).nodes, expected);
  // The map has 5009 nodes, 9 from the base document and 5000 added. The counts given are thus
  // none, one, a part, one too few and 3000 too many, and none of them may lose, repeat or reorder
  // a node.
  for (const qsizetype counted : {qsizetype(0), qsizetype(1), qsizetype(2'048), expected.size() - 1, expected.size() + 3'000})
    EXPECT_EQ(inBatches(counted), expected) << counted;

  // Broken from the last rows forward: each time the error is that of the earliest broken row.
  const auto breakRow = [&](int place, const char* column, const char* text) {
    // The place counts from zero in the same order the load uses, so a smaller place is a row read
    // earlier.
    db().execute(QStringLiteral("UPDATE nodes SET %1 = '%2' WHERE id = (SELECT id FROM nodes WHERE map_id = ? ORDER BY "
                                "origin_id LIMIT 1 OFFSET %3)")
                     .arg(QLatin1String(column), QLatin1String(text))
                     .arg(place),
                 args);
  };
  QStringList errors;
  // Earlier damage stays in place, so by the last round rows 100, 3000 and 4900 are all broken.
  // Going from back to front makes the expected error change every time; the other way round it
  // would stay that of row 100.
  for (const auto& [place, column, text] : {std::tuple(4'900, "tags_json", "[1"), std::tuple(3'000, "style_json", "nope"),
                                            std::tuple(100, "attributes_json", "{")}) {
    SCOPED_TRACE(place);
    breakRow(place, column, text);
    const QString first = errorOf(oneByOne);
    // The message begins with the column's name, and each round breaks another column, so it tells
    // which row was reported.
    EXPECT_TRUE(first.startsWith(QLatin1String(column))) << first.toStdString();
    EXPECT_EQ(errorOf([&] { store.loadMapDocument(document.id); }), first);
    EXPECT_EQ(errorOf([&] { inBatches(expected.size() - 10); }), first);
    errors << first;
  }
  EXPECT_EQ(QSet<QString>(errors.begin(), errors.end()).size(), 3);
}

// A map large enough to be read in two parts at once (the second on the background connection)
// gives the nodes of a reading row by row, rows without an origin id included, which sort first;
// with more than half of them without one it is read in one part. A broken row in the second part
// fails the load with the error of the first broken row.
TEST_F(MapDocumentStoreTest, ALargeMapReadInTwoPartsGivesTheNodesAndTheFirstErrorOfAReadingRowByRow) {
  MapDocument document = threeSheetDocument(QStringLiteral("large"));
  for (int i = 0; i < 50'001; ++i) {
    const MapSheet& sheet = document.sheets[i % 2];
    MapNode node = makeNode(QStringLiteral("n%1").arg(i), document.id, sheet.id, sheet.rootNodeId);
    if (i % 9 == 0) node.tags = {QString::number(i % 4)};
    document.nodes.append(node);
  }
  store.insertMapDocument(document);
  const sql::SqlArgs args{document.id};
  const auto oneByOne = [&] {
    QList<MapNode> nodes;
    store::forEachRecord<schema::DbNode>(
        db(), QStringLiteral("SELECT ") + store::documentNodeColumns() + QStringLiteral(" FROM nodes WHERE map_id = ? ORDER BY origin_id ASC"),
        args, [&](schema::DbNode&& row) { nodes.append(MapNode::fromRow(std::move(row))); });
    return nodes;
  };
  // Read in two parts, and not once more whole after them.
  const auto readInTwoParts = [&] {
    const QStringList issued = statementsOf([&] { store.loadMapDocument(document.id); });
    const auto any = [&](const auto& test) { return std::any_of(issued.begin(), issued.end(), test); };
    // The first condition finds a query bounded by an origin id. The second rules out the
    // unbounded query, which would mean that the map was read whole after all.
    return any([](const QString& sql) { return sql.contains(QLatin1String("origin_id < ?")); }) &&
           !any([](const QString& sql) { return sql.endsWith(QLatin1String("WHERE map_id = ? ORDER BY origin_id ASC")); });
  };
  // The first filter clears about one origin id in seven, the second three in five, which is more
  // than half and so must lead to a single read.
  for (const auto& [withoutOrigin, twoParts] : {std::pair("rowid % 7 = 0", true), std::pair("rowid % 5 < 3", false)}) {
    SCOPED_TRACE(withoutOrigin);
    // Fills the ids again before clearing some, or the second round would add its gaps to those of
    // the first.
    db().execute(QStringLiteral("UPDATE nodes SET origin_id = id WHERE map_id = ?"), args);
    db().execute(QStringLiteral("UPDATE nodes SET origin_id = NULL WHERE map_id = ? AND %1").arg(QLatin1String(withoutOrigin)), args);
    const QList<MapNode> expected = oneByOne();
    ASSERT_EQ(expected.size(), document.nodes.size());
    EXPECT_EQ(store.loadMapDocument(document.id).nodes, expected);
    EXPECT_EQ(readInTwoParts(), twoParts);
  }

  // The last round left most rows without an origin id, which would mean reading in one part. With
  // all filled again, row 40000 of 50010 is reached through the two-part path.
  db().execute(QStringLiteral("UPDATE nodes SET origin_id = id WHERE map_id = ?"), args);
  db().execute(QStringLiteral("UPDATE nodes SET tags_json = '[1' WHERE id = (SELECT id FROM nodes WHERE map_id = ? ORDER BY "
                              "origin_id LIMIT 1 OFFSET 40000)"),
               args);
  const QString first = errorOf([&] { oneByOne(); });
  EXPECT_TRUE(first.startsWith(QLatin1String("tags_json"))) << first.toStdString();
  EXPECT_EQ(errorOf([&] { store.loadMapDocument(document.id); }), first);
}

TEST_F(MapDocumentStoreTest, TheMapListIsNewestOpenedFirstAndTheLastViewedSheetIsTheNewestSaved) {
  store.insertMapDocument(threeSheetDocument("m1"));
  store.insertMapDocument(threeSheetDocument("m2"));
  db().execute("UPDATE maps SET last_opened = 5 WHERE id = 'm1'");
  db().execute("UPDATE maps SET last_opened = 9 WHERE id = 'm2'");
  const auto maps = store.getAllMaps();
  ASSERT_EQ(maps.size(), 2);
  EXPECT_EQ(maps[0].id, "m2");

  EXPECT_EQ(store.lastViewedSheetId("m1"), std::nullopt);
  // The newest time, 30, is on the middle row of the three, so neither the first nor the last row
  // inserted gives the right answer.
  db().execute("INSERT INTO map_view_states (map_id, sheet_id, scale, centre_dx, centre_dy, saved_at) VALUES ('m1', "
               "'m1-s0', 1, 0, 0, 10), ('m1', 'm1-s2', 1, 0, 0, 30), ('m1', 'm1-s1', 1, 0, 0, 20)");
  EXPECT_EQ(store.lastViewedSheetId("m1"), "m1-s2");
}

} // namespace
} // namespace corvane::test
