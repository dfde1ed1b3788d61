#include "commands_fixture.h"

#include "model/commands/command_batch.h"
#include "model/commands/rename_node_command.h"
#include "model/commands/toggle_collapse_command.h"

namespace corvane::test {
namespace {

// A batch of collapse toggles is written in one go; the rows, counters, vector and tombstones must
// end as the same toggles written one after another leave them.
class CollapseBatchTest : public CommandsFixture {
 protected:
  CollapseBatchTest() {
    insertMap("n", "t", {node("n-r", std::nullopt, 0, 0, "n", "t"), node("n-a", "n-r", 200, -60, "n", "t"),
                         node("n-b", "n-r", 200, 60, "n", "t"), node("n-a1", "n-a", 400, -60, "n", "t")});
    for (const QString mapId : {"m", "n"}) {
      // A map that never had a participant gets one from the first write of the batch.
      db().execute("UPDATE maps SET participant_id = NULL, shared_at = 5 WHERE id = ?", {mapId});
      // "a" was deleted in another copy once; its tombstone goes when it is written again.
      db().execute("INSERT INTO deletions (id, map_id, table_name, origin_id, rev_author, rev_counter, deleted_at) "
                   "VALUES (?, ?, 'nodes', ?, 'peer', 1, 5)",
                   {mapId + "-tomb", mapId, prefixed(mapId, "a")});
    }
  }
  static QString prefixed(const QString& mapId, const QString& id) { return mapId == "m" ? id : mapId + "-" + id; }
  // Toggles of the root, a branch, a leaf, the branch once more (built on the same copy) and a
  // node no longer there.
  QList<EditCommandPtr> toggles(const QString& mapId) {
    QList<EditCommandPtr> steps;
    for (const QString id : {"r", "a", "a1", "a"})
      steps << std::make_shared<ToggleCollapseCommand>(store, stored(prefixed(mapId, id)));
    steps << std::make_shared<ToggleCollapseCommand>(store, node(prefixed(mapId, "gone"), std::nullopt, 0, 0, mapId));
    return steps;
  }
  // What the writes left on the map, counters taken relative to `base`.
  struct Outcome {
    QList<QList<sql::SqlValue>> nodes; // collapsed, counter taken, authored by the map, origin
    qint64 countersTaken = 0;
    qint64 vectorRaise = 0;
    qint64 tombstones = 0;
    bool operator==(const Outcome&) const = default;
  };
  Outcome outcome(const QString& mapId, qint64 base) {
    Outcome result;
    const sql::SqlValue participant = value("SELECT participant_id FROM maps WHERE id = ?", {mapId});
    EXPECT_TRUE(std::holds_alternative<QString>(participant));
    for (const QString id : {"r", "a", "b", "a1"}) {
      const sql::SqlRow row = nodeRow(prefixed(mapId, id));
      const qint64 counter = std::get<qint64>(row["rev_counter"]);
      result.nodes.append({row["collapsed"], counter > base ? sql::SqlValue(counter - base) : sql::SqlValue(),
                           sql::SqlValue(qint64(row["rev_author"] == participant)),
                           sql::SqlValue(qint64(row["origin_id"] == sql::SqlValue(prefixed(mapId, id))))});
    }
    result.countersTaken = counterOf(mapId) - base;
    result.vectorRaise =
        std::get<qint64>(value("SELECT max_counter FROM map_version_vectors WHERE map_id = ? AND participant_id = ?",
                               {mapId, participant})) - base;
    result.tombstones = count("deletions", "map_id = ?", {mapId});
    return result;
  }
};

TEST_F(CollapseBatchTest, ABatchOfTogglesEndsAsTheTogglesWrittenOneByOne) {
  const qint64 batchBase = counterOf("m");
  const qint64 aloneBase = counterOf("n");
  const QList<EditCommandPtr> alone = toggles("n");
  auto batch = std::make_shared<CommandBatch>("Collapse all", toggles("m"));
  history().push(batch);
  for (const EditCommandPtr& step : alone) step->execute();
  const Outcome executed = outcome("n", aloneBase);
  EXPECT_EQ(outcome("m", batchBase), executed);
  EXPECT_EQ(executed.countersTaken, 5);
  EXPECT_EQ(executed.tombstones, 0);
  EXPECT_EQ(executed.nodes[1][0], sql::SqlValue(qint64(1))) << "the branch is collapsed";

  history().undo();
  for (auto step = alone.rbegin(); step != alone.rend(); ++step) (*step)->undo();
  EXPECT_EQ(outcome("m", batchBase), outcome("n", aloneBase));
  EXPECT_EQ(nodeRow("a")["collapsed"], sql::SqlValue(qint64(0)));
  EXPECT_EQ(document().nodes.size(), 4);
}

// Toggles of distinct nodes, some collapsing and one expanding, are written one statement for the
// rows that take the same values: each row must still end with its own counter, the batch's
// modified time, and its origin id as a toggle alone leaves it (one stored by another copy kept,
// a missing one filled in).
TEST_F(CollapseBatchTest, DistinctTogglesBothWaysEndAsTheTogglesWrittenOneByOne) {
  for (const QString mapId : {"m", "n"}) {
    db().execute("UPDATE nodes SET collapsed = 1 WHERE id = ?", {prefixed(mapId, "b")});
    db().execute("UPDATE nodes SET origin_id = NULL WHERE id = ?", {prefixed(mapId, "a1")});
    db().execute("UPDATE nodes SET origin_id = ? WHERE id = ?", {prefixed(mapId, "peer-a"), prefixed(mapId, "a")});
  }
  const auto distinctToggles = [&](const QString& mapId) {
    QList<EditCommandPtr> steps;
    // The leaf without an origin id follows a row written alike, the expanded branch parts the
    // collapsing rows.
    for (const QString id : {"r", "a", "a1", "b"})
      steps << std::make_shared<ToggleCollapseCommand>(store, stored(prefixed(mapId, id)));
    steps << std::make_shared<ToggleCollapseCommand>(store, node(prefixed(mapId, "gone"), std::nullopt, 0, 0, mapId));
    return steps;
  };
  const qint64 batchBase = counterOf("m");
  const qint64 aloneBase = counterOf("n");
  const QList<EditCommandPtr> alone = distinctToggles("n");
  auto batch = std::make_shared<CommandBatch>("Collapse all", distinctToggles("m"));
  const auto expectWrittenAt = [&] {
    const std::optional<QHash<QString, schema::NodesCompanion>> rows = batch->writtenNodeRows();
    ASSERT_TRUE(rows.has_value());
    const qint64 written = rows->value("r").modifiedAt.value().toSecsSinceEpoch();
    for (const QString id : {"r", "a", "b", "a1"})
      EXPECT_EQ(nodeRow(id)["modified_at"], sql::SqlValue(written)) << id.toStdString();
  };

  history().push(batch);
  for (const EditCommandPtr& step : alone) step->execute();
  const Outcome executed = outcome("n", aloneBase);
  EXPECT_EQ(outcome("m", batchBase), executed);
  EXPECT_EQ(executed.countersTaken, 5);
  EXPECT_EQ(executed.nodes[2][0], sql::SqlValue(qint64(0))) << "the collapsed branch is expanded";
  EXPECT_EQ(executed.nodes[1][0], sql::SqlValue(qint64(1))) << "the expanded branch is collapsed";
  EXPECT_EQ(nodeRow("a")["origin_id"], sql::SqlValue(QString("peer-a")));
  EXPECT_EQ(nodeRow("a1")["origin_id"], sql::SqlValue(QString("a1")));
  expectWrittenAt();

  history().undo();
  for (auto step = alone.rbegin(); step != alone.rend(); ++step) (*step)->undo();
  EXPECT_EQ(outcome("m", batchBase), outcome("n", aloneBase));
  EXPECT_EQ(nodeRow("b")["collapsed"], sql::SqlValue(qint64(1)));
  expectWrittenAt();
}

// The rows written alike are one statement whose counters come as a JSON object keyed by id: ids
// that JSON must escape (a quote, a backslash, a control character) or that are not ASCII still
// name their rows, without the batch falling back to a statement a row.
TEST_F(CollapseBatchTest, IdsJsonMustEscapeStillNameTheirRowsInTheJointWrite) {
  const QStringList ids{"q-r", "q\"quoted\"", "q\\back", "q\ttab", QString::fromUtf8("q-\u00e9t\u00e9-\U0001F333")};
  QList<MapNode> nodes{node(ids[0], std::nullopt, 0, 0, "q", "u")};
  for (qsizetype i = 1; i < ids.size(); ++i) nodes << node(ids[i], ids[0], 200, 60.0 * double(i), "q", "u");
  insertMap("q", "u", nodes);
  QList<EditCommandPtr> steps;
  for (const QString& id : ids) steps << std::make_shared<ToggleCollapseCommand>(store, stored(id));
  const QStringList issued =
      statementsOf([&] { history("q").push(std::make_shared<CommandBatch>(QStringLiteral("Collapse all"), steps)); });
  EXPECT_EQ(std::count_if(issued.begin(), issued.end(), [](const QString& sql) { return sql.contains("json_each"); }), 1);
  EXPECT_EQ(std::count_if(issued.begin(), issued.end(),
                          [](const QString& sql) { return sql.startsWith("UPDATE \"nodes\" SET") && sql.endsWith("WHERE id = ?"); }),
            0)
      << "no row is written on its own";
  QSet<qint64> counters;
  for (const QString& id : ids) {
    const sql::SqlRow row = nodeRow(id);
    EXPECT_EQ(row["collapsed"], sql::SqlValue(qint64(1))) << id.toStdString();
    counters.insert(std::get<qint64>(row["rev_counter"]));
  }
  EXPECT_EQ(counters.size(), ids.size()) << "each row takes its own counter";
}

// A chain with an id for every control character, the quote and the backslash, and DEL (which
// JSON leaves as it is): the joint write, which parses its ids from JSON only as the commit runs
// it, names every row both ways.
TEST_F(CollapseBatchTest, EveryCharacterJsonEscapesStillNamesItsRowInTheJointWrite) {
  QStringList ids{"c-r"};
  for (char16_t c = 1; c < 0x20; ++c) ids << QStringLiteral("c-") + QChar(c);
  ids << "c-\"\\\"" << "c-\x7f";
  QList<MapNode> chain;
  QList<EditCommandPtr> steps;
  for (qsizetype i = 0; i < ids.size(); ++i)
    chain << node(ids[i], i == 0 ? std::nullopt : std::optional<QString>(ids[i - 1]), 200.0 * double(i), 0, "c", "v");
  insertMap("c", "v", chain);
  for (const QString& id : ids) steps << std::make_shared<ToggleCollapseCommand>(store, stored(id));
  history("c").push(std::make_shared<CommandBatch>(QStringLiteral("Collapse all"), steps));
  EXPECT_EQ(count("nodes", "map_id = 'c' AND collapsed = 1"), ids.size());
  history("c").undo();
  EXPECT_EQ(count("nodes", "map_id = 'c' AND collapsed = 1"), 0);
}

// A batch of toggles keeps what it wrote into each row, so the document takes it without reading
// the rows back; after the push, its undo and its redo the document equals a load, down to each
// time's zone. A batch with a step that does not keep its rows keeps none.
TEST_F(CollapseBatchTest, TheDocumentABatchOfTogglesLeavesEqualsALoad) {
  QList<EditCommandPtr> steps;
  for (const QString id : {"r", "a", "a1"}) steps << std::make_shared<ToggleCollapseCommand>(store, stored(id));
  auto batch = std::make_shared<CommandBatch>("Collapse all", steps);
  const auto expectLoaded = [&] {
    const MapDocument shown = document();
    const MapDocument loaded = store.loadMapDocument("m");
    EXPECT_EQ(shown, loaded);
    for (qsizetype i = 0; i < loaded.nodes.size() && i < shown.nodes.size(); ++i)
      EXPECT_EQ(shown.nodes[i].toJson(), loaded.nodes[i].toJson()) << i;
    return shown;
  };
  document();
  QSignalSpy changed(&documents, &MapDocumentProvider::changed);
  const auto rowsRead = [&](const std::function<void()>& step) {
    const QStringList issued = statementsOf(step);
    return std::count_if(issued.begin(), issued.end(),
                         [](const QString& statement) { return statement.startsWith("SELECT * FROM nodes"); });
  };
  EXPECT_EQ(rowsRead([&] { history().push(batch); }), 0);
  EXPECT_TRUE(expectLoaded().nodes[0].collapsed);
  EXPECT_EQ(rowsRead([&] { history().undo(); }), 0);
  EXPECT_FALSE(expectLoaded().nodes[0].collapsed);
  EXPECT_EQ(rowsRead([&] { history().redo(); }), 0);
  EXPECT_TRUE(expectLoaded().nodes[0].collapsed);
  const std::optional<QHash<QString, schema::NodesCompanion>> rows = batch->writtenNodeRows();
  ASSERT_TRUE(rows.has_value());
  EXPECT_EQ(rows->keys().size(), 3);
  EXPECT_EQ(rows->value("r").collapsed.value(), true);
  ASSERT_EQ(changed.count(), 3);
  for (const QList<QVariant>& notice : changed)
    EXPECT_EQ(notice.at(1).value<std::optional<QSet<QString>>>(), (QSet<QString>{"r", "a", "a1"})) << "patched";

  // Beside a step that keeps no rows, the toggle's row is still known and the other is read back.
  const QList<EditCommandPtr> mixed{steps.first(), std::make_shared<RenameNodeCommand>(store, stored("b"), "Renamed")};
  const auto mixedRows = CommandBatch("Mixed", mixed).writtenNodeRows();
  ASSERT_TRUE(mixedRows.has_value());
  EXPECT_EQ(mixedRows->keys(), QStringList{"r"});
}

// When the joint write fails the toggles run one by one, so the failing one is found and those
// before it are taken back: nothing of the batch stays and the user is told once.
TEST_F(CollapseBatchTest, AFailingToggleTakesTheWholeBatchBack) {
  db().execute("CREATE TEMP TRIGGER refuse_a1 BEFORE UPDATE OF collapsed ON nodes WHEN NEW.id = 'a1' "
               "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  QList<EditCommandPtr> steps;
  for (const QString id : {"r", "a", "a1", "b"}) steps << std::make_shared<ToggleCollapseCommand>(store, stored(id));
  std::optional<bool> saved;
  history().push(std::make_shared<CommandBatch>("Collapse all", steps), [&](bool wasSaved) { saved = wasSaved; });
  EXPECT_EQ(saved, false);
  EXPECT_FALSE(history().canUndo());
  EXPECT_EQ(writeFailures.count(), 1);
  EXPECT_EQ(count("nodes", "collapsed = 1"), 0);
}

} // namespace
} // namespace corvane::test
