#include "map_store_fixture.h"

#include "storage/sql/database_error.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>

namespace corvane::test {
namespace {

class BranchRemovalTest : public MapStoreFixture {
 protected:
  // Map m with sheet s: root r, node `keep` under it and the branch b0..b<n-1> below r as a
  // binary tree (b<i> under b<(i-1)/2>). Branch nodes carry an origin of another copy and
  // extension data; b1 has a chat message and an AI contribution stamped by another participant.
  void SetUp() override {
    MapDocument document;
    document.id = "m";
    document.title = "Branches";
    document.createdAt = document.modifiedAt = at(1'700'000'000);
    document.sheets.append({"s", "m", "S", "r", 0});
    document.nodes << makeNode("r", "m", "s", std::nullopt) << makeNode("keep", "m", "s", QStringLiteral("r"));
    for (int i = 0; i < kBranch; ++i)
      document.nodes << makeNode(branch(i), "m", "s", i == 0 ? QStringLiteral("r") : branch((i - 1) / 2));
    for (int i = 1; i < 60; ++i)
      document.relations.append({QStringLiteral("e%1").arg(i), "m", "s", branch(i), branch(i * 7 % kBranch), std::nullopt, {}});
    document.relations.append({"e-keep", "m", "s", "keep", branch(5), QStringLiteral("x"), {}});
    document.relations.append({"e-untouched", "m", "s", "r", "keep", std::nullopt, {}});
    document.boundaries.append({"only-branch", "m", "s", {branch(1), branch(2)}, QStringLiteral("gone"), std::nullopt});
    document.boundaries.append({"mixed", "m", "s", {"keep", branch(3)}, std::nullopt, std::nullopt});
    store.insertMapDocument(document);
    db().execute("UPDATE nodes SET origin_id = 'origin-' || id, ext_json = '{\"k\":1}' WHERE id LIKE 'b%'");
    db().execute("INSERT INTO node_chat_messages (id, map_id, node_id, role, content, created_at, origin_id, rev_author, "
                 "rev_counter) VALUES ('chat', 'm', 'b1', 'user', 'hello', 5, 'chat', 'other', 77)");
    db().execute("INSERT INTO ai_contributions (id, node_id, map_id, contribution_type, model_name, added_at, origin_id, "
                 "rev_author, rev_counter) VALUES ('ai', 'b2', 'm', 'extend', 'model', 5, 'ai', 'other', 78)");
  }
  static QString branch(int i) { return QStringLiteral("b%1").arg(i); }
  QList<sql::SqlRow> table(const QString& name) { return rows(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(name)); }
  static QList<sql::SqlRow> withoutStamps(QList<sql::SqlRow> list) {
    for (auto& row : list) {
      row.remove("rev_author");
      row.remove("rev_counter");
    }
    return list;
  }

  static constexpr int kBranch = 1000;
};

TEST_F(BranchRemovalTest, AThousandNodeBranchGoesInChunksAndComesBackWithItsContentOriginAndExtensionData) {
  store.markMapShared("m", at(1'000));
  const auto nodesBefore = table("nodes"), edgesBefore = table("edges"), boundariesBefore = table("boundaries");
  const auto chatsBefore = table("node_chat_messages"), contributionsBefore = table("ai_contributions");

  RemovedBranchRows removed;
  const QStringList issued = statementsOf([&] { removed = store.removeNode("b0", true); });
  QList<int> chunkSizes;
  for (const auto& sql : issued)
    if (sql.startsWith("DELETE FROM node_chat_messages WHERE node_id IN")) chunkSizes << int(sql.count('?'));
  EXPECT_EQ(chunkSizes, QList<int>({400, 400, 200}));

  ASSERT_EQ(removed.nodes.size(), kBranch);
  EXPECT_EQ(removed.nodes.first()["id"], sql::SqlValue(QStringLiteral("b0")));
  QHash<QString, int> place;
  for (int i = 0; i < removed.nodes.size(); ++i) place.insert(std::get<QString>(removed.nodes[i]["id"]), i);
  for (const auto& row : removed.nodes) {
    const QString parent = std::get<QString>(row["parent_id"]);
    if (place.contains(parent)) {
      EXPECT_LT(place[parent], place[std::get<QString>(row["id"])]);
    }
  }
  EXPECT_EQ(removed.edges.size(), 60);
  EXPECT_EQ(removed.nodeChatMessages.size(), 1);
  EXPECT_EQ(removed.aiContributions.size(), 1);
  ASSERT_EQ(removed.boundaries.size(), 2);

  EXPECT_EQ(count("nodes"), 2);
  EXPECT_EQ(count("edges"), 1);
  EXPECT_EQ(count("node_chat_messages") + count("ai_contributions"), 0);
  EXPECT_EQ(value("SELECT node_ids_json FROM boundaries WHERE id = 'mixed'"), sql::SqlValue(QStringLiteral("[\"keep\"]")));
  // Tombstones for what other copies hold as rows of their own; none for chats and contributions.
  EXPECT_EQ(count("deletions", "table_name = 'nodes'"), kBranch);
  EXPECT_EQ(count("deletions", "table_name = 'nodes' AND origin_id = 'origin-b0'"), 1);
  EXPECT_EQ(count("deletions", "table_name = 'edges'"), 60);
  EXPECT_EQ(count("deletions", "table_name = 'boundaries'"), 1);
  EXPECT_EQ(count("deletions", "table_name IN ('node_chat_messages', 'ai_contributions')"), 0);

  // Meanwhile the mixed boundary gains a member.
  db().execute("UPDATE boundaries SET node_ids_json = '[\"keep\",\"late\"]' WHERE id = 'mixed'");
  const qint64 counterBeforeRestore = counterOf("m");
  store.restoreRemovedBranch(removed);

  EXPECT_EQ(withoutStamps(table("nodes")), withoutStamps(nodesBefore));
  EXPECT_EQ(withoutStamps(table("edges")), withoutStamps(edgesBefore));
  EXPECT_EQ(table("node_chat_messages"), chatsBefore);
  EXPECT_EQ(table("ai_contributions"), contributionsBefore);
  const auto boundaries = withoutStamps(table("boundaries"));
  ASSERT_EQ(boundaries.size(), 2);
  EXPECT_EQ(boundaries[1], withoutStamps(boundariesBefore)[1]);  // "only-branch", back whole
  EXPECT_EQ(boundaries[0]["node_ids_json"], sql::SqlValue(QStringLiteral("[\"keep\",\"b3\",\"late\"]")));
  // Rows that are back are no longer deleted: their records would delete them again elsewhere.
  EXPECT_EQ(count("deletions"), 0);

  // Restored nodes and edges are new revisions: one counter for the nodes, one per edge.
  const qint64 counterAfter = counterOf("m");
  EXPECT_GT(counterAfter, counterBeforeRestore + 60);
  EXPECT_EQ(count("nodes", "id LIKE 'b%' AND rev_counter = ?", {counterBeforeRestore}), kBranch);
  EXPECT_EQ(count("edges", "id LIKE 'e%' AND id <> 'e-untouched' AND rev_counter >= ?", {counterBeforeRestore}), 60);
  EXPECT_EQ(std::get<qint64>(value("SELECT max_counter FROM map_version_vectors WHERE map_id = 'm'")), counterAfter - 1);
}

TEST_F(BranchRemovalTest, WithoutTheFlagOnlyTheNodeGoesAndAnUnsharedMapGetsNoTombstones) {
  const RemovedBranchRows removed = store.removeNode("b0");
  EXPECT_EQ(removed.nodes.size(), 1);
  EXPECT_EQ(count("nodes"), 2 + kBranch - 1);
  // Its children keep a parent that no longer exists.
  EXPECT_EQ(count("nodes", "parent_id = 'b0'"), 2);
  EXPECT_EQ(count("deletions"), 0);
  EXPECT_EQ(count("edges", "source_id = 'b0' OR target_id = 'b0'"), 0);

  store.restoreRemovedBranch(removed);
  EXPECT_EQ(count("nodes"), 2 + kBranch);
  EXPECT_EQ(value("SELECT origin_id FROM nodes WHERE id = 'b0'"), sql::SqlValue(QStringLiteral("origin-b0")));
}

TEST_F(BranchRemovalTest, AFailingRemovalDeletesNothing) {
  db().execute("CREATE TRIGGER refuse BEFORE DELETE ON nodes WHEN old.id = 'b999' BEGIN SELECT RAISE(ABORT, 'no'); END");
  const auto nodesBefore = table("nodes");
  const auto boundariesBefore = table("boundaries");
  EXPECT_THROW(store.removeNode("b0", true), sql::DatabaseError);
  EXPECT_EQ(table("nodes"), nodesBefore);
  EXPECT_EQ(table("boundaries"), boundariesBefore);
  EXPECT_EQ(count("node_chat_messages"), 1);
  EXPECT_EQ(count("edges"), 61);
}

TEST_F(BranchRemovalTest, IdListsLongerThanTheEnginesLimitOnBoundValuesAreWrittenInChunks) {
  // The engine's limit, lowered so that a thousand ids in one statement would be refused; the
  // widest statement of a chunk (the edges tombstones: two values and the chunk twice) still fits.
  sqlite3_limit(db().handle(), SQLITE_LIMIT_VARIABLE_NUMBER, 802);
  store.markMapShared("m", at(1'000));
  const RemovedBranchRows removed = store.removeNode("b0", true);
  EXPECT_EQ(count("deletions", "table_name = 'nodes'"), kBranch);
  store.restoreRemovedBranch(removed);
  EXPECT_EQ(count("nodes"), 2 + kBranch);

  db().execute("UPDATE maps SET shared_at = NULL");
  QSet<QString> contributions;
  for (int i = 0; i < kBranch; ++i) {
    const QString id = QStringLiteral("ai%1").arg(i);
    db().execute("INSERT INTO ai_contributions (id, node_id, map_id, contribution_type, model_name, added_at) VALUES (?, "
                 "?, 'm', 'extend', 'model', 1)",
                 {id, branch(i)});
    contributions.insert(id);
  }
  store.deleteAiContributions(contributions);
  EXPECT_EQ(count("ai_contributions", "id LIKE 'ai_%'"), 0);

  db().execute("UPDATE deletions SET deleted_at = 1");
  store.pruneTombstones();
  EXPECT_EQ(count("deletions"), 0);
}

TEST_F(BranchRemovalTest, DescendantsComeParentsFirstAndAParentCycleEnds) {
  const auto descendants = store.selectBranchDescendants("b0");
  ASSERT_EQ(descendants.size(), kBranch - 1);
  EXPECT_EQ(descendants[0]["parent_id"], sql::SqlValue(QStringLiteral("b0")));
  EXPECT_EQ(descendants[1]["parent_id"], sql::SqlValue(QStringLiteral("b0")));

  db().execute("INSERT INTO nodes (id, map_id, sheet_id, parent_id, created_at, modified_at) VALUES ('x', 'm', 's', 'y', 1, "
               "1), ('y', 'm', 's', 'x', 1, 1), ('z', 'm', 's', 'y', 1, 1)");
  const auto cycle = store.selectBranchDescendants("x");
  EXPECT_EQ(cycle.size(), 3);
  const RemovedBranchRows removed = store.removeNode("x", true);
  EXPECT_EQ(removed.nodes.size(), 3);
  EXPECT_EQ(count("nodes", "id IN ('x', 'y', 'z')"), 0);
}

// The branch as a recursive query over parent_id finds it: what the walk must agree with.
QSet<QString> branchByRecursiveQuery(sql::Connection& db, const QString& nodeId) {
  const QString notARoot =
      QStringLiteral("NOT EXISTS (SELECT 1 FROM sheets s WHERE s.id = n.sheet_id AND s.root_node_id = n.id)");
  QSet<QString> ids;
  for (const auto& row : db.selectRows(QStringLiteral("WITH RECURSIVE sub(id) AS (SELECT n.id FROM nodes n WHERE n.parent_id = ? AND %1 "
                                                      "UNION SELECT n.id FROM nodes n JOIN sub ON n.parent_id = sub.id WHERE %1) "
                                                      "SELECT id FROM sub")
                                           .arg(notARoot),
                                       {nodeId}))
    ids.insert(std::get<QString>(row["id"]));
  return ids;
}

TEST_F(BranchRemovalTest, DescendantsAreWhatARecursiveQueryFindsWhateverTheBranchsDepth) {
  // Beside the binary tree: a chain deeper than a few levels, a cycle, sheets whose roots store
  // a parent inside the tree, nodes of another map hung in it, and a node placed under a leaf
  // after the rest was written; near a leaf and deep inside.
  db().execute("INSERT INTO sheets (id, map_id, title, root_node_id, display_order) VALUES ('s2', 'm', 'S2', 'r2', 1), "
               "('s3', 'm', 'S3', 'r3', 2)");
  QStringList inserts;
  for (int i = 0; i < 40; ++i)
    inserts << QStringLiteral("('c%1', 'm', 's', '%2', 1, 1)").arg(i).arg(i == 0 ? QStringLiteral("keep") : QStringLiteral("c%1").arg(i - 1));
  inserts << "('x', 'm', 's', 'y', 1, 1)" << "('y', 'm', 's', 'x', 1, 1)" << "('z', 'm', 's', 'y', 1, 1)"
          << "('r2', 'm', 's2', 'b997', 1, 1)" << "('r2-child', 'm', 's2', 'r2', 1, 1)"
          << "('r3', 'm', 's3', 'b3', 1, 1)"
          << "('late', 'm', 's', 'b998', 1, 1)";
  db().execute("INSERT INTO nodes (id, map_id, sheet_id, parent_id, created_at, modified_at) VALUES " + inserts.join(", "));
  db().execute("INSERT INTO maps (id, title, source_format, created_at, modified_at) VALUES ('m2', 'Other', 'native', 1, 1)");
  db().execute("INSERT INTO sheets (id, map_id, title, root_node_id, display_order) VALUES ('o', 'm2', 'O', 'o-root', 0)");
  db().execute("INSERT INTO nodes (id, map_id, sheet_id, parent_id, created_at, modified_at) VALUES "
               "('o-root', 'm2', 'o', NULL, 1, 1), ('o-stray', 'm2', 'o', 'b7', 1, 1), ('o-leaf', 'm2', 'o', 'b996', 1, 1)");

  // A leaf, a node over one leaf, one over a few levels, the whole tree, the chain (from its top
  // and from its middle), the cycle, the root.
  for (const QString start : {"b999", "b499", "b998", "b997", "b996", "b60", "b3", "b0", "keep", "c20", "x", "z", "r"}) {
    SCOPED_TRACE(start.toStdString());
    const QList<sql::SqlRow> descendants = store.selectBranchDescendants(start);
    QHash<QString, qsizetype> place;
    for (qsizetype i = 0; i < descendants.size(); ++i) place.insert(std::get<QString>(descendants[i]["id"]), i);
    EXPECT_EQ(place.size(), descendants.size()) << "each descendant once";
    EXPECT_EQ(QSet<QString>(place.keyBegin(), place.keyEnd()), branchByRecursiveQuery(db(), start));
    // The start node's own row comes before all of them, even where a cycle lists it again.
    for (const auto& row : descendants) {
      const QString parentId = std::get<QString>(row["parent_id"]);
      const auto parent = place.constFind(parentId);
      if (parentId != start && parent != place.cend())
        EXPECT_LT(*parent, place.value(std::get<QString>(row["id"]))) << "a parent before its children";
    }
  }
}

} // namespace
} // namespace corvane::test
