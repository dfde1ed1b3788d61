/*
 * Runs buildShareTransfer on a filled store and checks which rows, ids and columns a share
 * carries. SetUp inserts a document and then fixes links, stamps and origin ids by SQL; the tests
 * build from it with no anchors for the whole map, or with node ids for branches. Origin ids are
 * the row id behind "o-", so a bare id in a result shows either a row without an origin id or a
 * reference that was not translated. Some tests also seal the transfer and open it again, to check
 * what a receiver would read.
 */
#include "share_test_support.h"

#include "sharing/share_errors.h"
#include "sharing/share_transfer_build.h"
#include "storage/store/maps/map_store_fixture.h"
#include "support/await_task.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

namespace corvane {
namespace {

using test::at;
using test::awaitTask;
using test::makeNode;
using nlohmann::ordered_json;

// Handed to the build as its time: it comes back as exportedAt and, in whole seconds, as the map's
// shared_at.
const QDateTime kBuiltAt = at(1'767'225'600);
const ShareCredentials kPassword{QStringLiteral("correct horse"), std::nullopt};

// threeSheetDocument with a chain c1..c5 under the first sheet's root, chats, contributions,
// edges and boundaries in and out of the branch of c4, node links, ext_json keys, tombstones,
// and every stamp, origin id and the participant set by plain SQL so the result is fixed.
class ShareTransferBuild : public test::MapStoreFixture {
 protected:
  // The order matters: rows first, then the origin ids for whole tables, then the exceptions that
  // would be overwritten if they came earlier.
  void SetUp() override {
    MapDocument document = test::threeSheetDocument();
    std::optional<QString> parent = root;
    // Gives root > c1 > c2 > c3 > c4 > c5, each node taking the one before it as parent. A branch
    // at c4 thus has one descendant and four nodes above it.
    for (int i = 1; i <= 5; ++i) {
      document.nodes.append(makeNode(chain(i), "m1", "m1-s0", parent));
      parent = chain(i);
    }
    store.insertMapDocument(document);
    const auto sql = [this](const char* statement) { db().execute(QString::fromUtf8(statement)); };
    sql("UPDATE nodes SET link = 'node:c5' WHERE id = 'c1'");                 // into the branch
    sql("UPDATE nodes SET link = 'node:m1-s0-b-first' WHERE id = 'c5'");      // out of it
    sql("UPDATE nodes SET link = 'node:ghost' WHERE id = 'c4'");              // to no row
    sql("UPDATE nodes SET link = 'https://example.org' WHERE id = 'c2'");
    // One id that exists and one that does not, to show that only the first is translated.
    sql("UPDATE nodes SET summary_of_json = '[\"c5\",\"ghost\"]' WHERE id = 'c4'");
    // Each key tests a rule: node_text has the name of a real column, embedding names a column
    // that does not travel, and zeta_kept stands before alpha_kept so that sorted output would be
    // noticed.
    sql("UPDATE nodes SET ext_json = '{\"zeta_kept\":7,\"node_text\":\"stale\",\"embedding\":\"AQI=\",\"alpha_kept\":\"x\"}' WHERE id = 'c5'");
    // Cut-off JSON: the row must still travel, only without extra keys.
    sql("UPDATE nodes SET ext_json = '{not json' WHERE id = 'c3'");
    sql("UPDATE nodes SET embedding = x'0102' WHERE id = 'c4'");
    // For a branch at c4, e-in has both ends inside and e-out has one end on a sibling of the
    // chain.
    sql("INSERT INTO edges (id, map_id, sheet_id, source_id, target_id) VALUES "
        "('e-in', 'm1', 'm1-s0', 'c4', 'c5'), ('e-out', 'm1', 'm1-s0', 'c5', 'm1-s0-b-first')");
    // The same split for groupings, plus one with no members, which travels with the whole map but
    // not with a branch.
    sql("INSERT INTO boundaries (id, map_id, sheet_id, node_ids_json) VALUES "
        "('b-in', 'm1', 'm1-s0', '[\"c4\",\"c5\"]'), ('b-half', 'm1', 'm1-s0', '[\"c5\",\"m1-s0-b-first\"]'), "
        "('b-empty', 'm1', 'm1-s0', '[]')");
    // ai-out hangs on a node beside the chain, so a branch at c4 has to leave it behind.
    sql("INSERT INTO ai_contributions (id, node_id, map_id, contribution_type, model_name, added_at) VALUES "
        "('ai-in', 'c5', 'm1', 'extend', 'model-a', 1700000000), "
        "('ai-out', 'm1-s0-c-second', 'm1', 'research', 'model-b', 1700000001)");
    // chat-in belongs to c3, which is an ancestor of c4 and not a member of its branch; it shows
    // that chats of ancestors travel.
    sql("INSERT INTO node_chat_messages (id, map_id, node_id, role, content, created_at) VALUES "
        "('chat-in', 'm1', 'c3', 'user', 'about c3', 1700000002), "
        "('chat-out', 'm1', 'm1-s0-b-first', 'user', 'about first', 1700000003)");
    sql("INSERT INTO map_chat_messages (id, map_id, role, content, created_at) VALUES "
        "('map-chat', 'm1', 'user', 'about the map', 1700000004)");
    // Has to follow the inserts above, since it stamps the rows present at this moment. A table
    // name cannot be a bound SQL parameter, hence the text substitution.
    for (const char* table : {"maps", "sheets", "nodes", "edges", "named_styles", "boundaries", "ai_contributions",
                              "node_chat_messages", "map_chat_messages"}) {
      db().execute(QStringLiteral("UPDATE %1 SET origin_id = 'o-' || id, rev_author = 'p-sender', rev_counter = 3")
                       .arg(QLatin1String(table)));
    }
    sql("UPDATE nodes SET origin_id = NULL WHERE id = 'c2'");  // travels under its own id
    // With the participant id already set, the whole-map test can check that building keeps it.
    sql("UPDATE maps SET participant_id = 'p-sender', rev_counter_next = 9, modified_at = 1700000500, "
        "last_opened = 1700000900, tombstone_horizon = 1700000050");
    // Cleared first so that the vector holds exactly the two entries below, whatever the document
    // insert left there.
    sql("DELETE FROM map_version_vectors");
    sql("INSERT INTO map_version_vectors (map_id, participant_id, max_counter) VALUES ('m1', 'p-sender', 8), "
        "('m1', 'p-peer', 4)");
    // The recorded origin ids belong to no row of the fixture, and one of the tables is the map
    // chat, which a branch leaves out. Both records are still expected in a branch.
    sql("INSERT INTO deletions (id, map_id, table_name, origin_id, rev_author, rev_counter, deleted_at) VALUES "
        "('d1', 'm1', 'nodes', 'o-gone', 'p-peer', 2, 1700000010), "
        "('d2', 'm1', 'map_chat_messages', 'o-said', 'p-sender', 5, 1700000020)");
  }

  static QString chain(int i) { return QStringLiteral("c%1").arg(i); }

  // An empty anchor list asks for the whole map; otherwise each anchor is a local node id, not an
  // origin id.
  ShareTransfer build(const QStringList& anchors = {}) { return awaitTask(buildShareTransfer(store, anchors, "m1", kBuiltAt)); }

  // Sealing and opening share one derivation, so both hash at the floor cost and reach the same
  // key.
  ShareTransfer sealedAndOpened(const ShareTransfer& transfer) {
    test::RecordingDerivation derive;
    const QByteArray file = awaitTask(sealShareFile(transfer, kPassword, derive.derivation()));
    return awaitTask(openShareFile(file, kPassword, derive.derivation()));
  }

  // The table must be in the transfer, even if empty, and its rows must hold a string origin_id.
  // As a set, the result says nothing about order or duplicates.
  static std::set<QString> originIds(const ShareTransfer& transfer, const char* table) {
    std::set<QString> ids;
    for (const ShareRow& row : *transfer.rowsOf(table)) ids.insert(QString::fromStdString(row["origin_id"].get<std::string>()));
    return ids;
  }

  // The returned reference points into the given transfer, so that transfer has to be a named
  // object that outlives it. When no row matches, the failure names the id and a shared empty row
  // is returned in place of end().
  static const ShareRow& rowOf(const ShareTransfer& transfer, const char* table, const char* originId) {
    const auto& rows = *transfer.rowsOf(table);
    const auto found = std::ranges::find_if(rows, [&](const ShareRow& row) { return row["origin_id"] == originId; });
    static const ShareRow missing = ShareRow::object();
    EXPECT_NE(found, rows.end()) << originId;
    return found == rows.end() ? missing : *found;
  }

  // The top node of the first sheet, on which SetUp hangs the chain.
  const QString root = QStringLiteral("m1-s0-a-root");
};

QString goldenPath() { return QStringLiteral(CORVANE_SHARING_TEST_DATA "/transfer/whole_map.json"); }

// CORVANE_REGENERATE_GOLDEN=1 rewrites the golden file from the build: the manifest as written.
TEST_F(ShareTransferBuild, WholeMapSealedAndOpenedEqualsTheGoldenManifest) {
  const ShareTransfer built = build();
  const ShareTransfer opened = sealedAndOpened(built);
  // Compares whole transfers, so any field lost or altered between sealing and opening fails here.
  EXPECT_EQ(opened, built);
  // ordered_json keeps the keys in the order they were written, where plain json would sort them
  // and hide a change in order. The indent puts each value on its own line, so a golden diff stays
  // readable.
  const std::string written = ordered_json::parse(built.toJsonText()).dump(2) + "\n";
  // With the variable set, the comparison below reads back what was just written and says nothing
  // about the earlier golden content. The inner scope closes the file, which flushes it, before it
  // is opened for reading.
  if (qEnvironmentVariableIsSet("CORVANE_REGENERATE_GOLDEN")) {
    QFile out(goldenPath());
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray::fromStdString(written));
  }
  QFile golden(goldenPath());
  ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
  EXPECT_EQ(written, golden.readAll().toStdString());

  const ordered_json counts = opened.toJson()["counts"];
  EXPECT_EQ(counts.size(), 9u);
  // Three sheets of 3 nodes each plus the chain of 5 make 14.
  EXPECT_EQ(counts["nodes"], 14);
  EXPECT_EQ(counts["map_chat_messages"], 1);
  std::set<QString> nodes = originIds(opened, "nodes");
  // In a whole map the travelling nodes are all members, the sheet roots are the anchors, and
  // nothing is left to be an ancestor.
  EXPECT_EQ(opened.scope.memberOriginIds, nodes);
  EXPECT_EQ(opened.scope.anchorOriginIds,
            (std::set<QString>{"o-m1-s0-a-root", "o-m1-s1-a-root", "o-m1-s2-a-root"}));
  EXPECT_TRUE(opened.scope.ancestorOriginIds.isEmpty());
  EXPECT_TRUE(opened.scope.whole);
  EXPECT_EQ(opened.senderParticipantId, "p-sender");
  EXPECT_EQ(opened.exportedAt, kBuiltAt);
  EXPECT_EQ(value("SELECT participant_id FROM maps WHERE id = 'm1'"), sql::SqlValue(QStringLiteral("p-sender")));
  // The build writes to the store as well: it stamps the map with the share time.
  EXPECT_EQ(value("SELECT shared_at FROM maps WHERE id = 'm1'"), sql::SqlValue(kBuiltAt.toSecsSinceEpoch()));
}

TEST_F(ShareTransferBuild, BranchCarriesItsChainAndNothingOfItsSiblings) {
  const ShareTransfer opened = sealedAndOpened(build({"c4"}));
  const ShareScope& scope = opened.scope;
  EXPECT_FALSE(scope.whole);
  EXPECT_EQ(scope.anchorOriginIds, std::set<QString>{"o-c4"});
  // A list and not a set, because the order counts: from the sheet's root down to the parent of
  // c4. c2 appears without the prefix since its origin id is null.
  EXPECT_EQ(scope.ancestorOriginIds, (QStringList{"o-m1-s0-a-root", "o-c1", "c2", "o-c3"}));
  EXPECT_EQ(scope.memberOriginIds, (std::set<QString>{"o-c4", "o-c5"}));

  EXPECT_EQ(originIds(opened, "nodes"), (std::set<QString>{"o-m1-s0-a-root", "o-c1", "c2", "o-c3", "o-c4", "o-c5"}));
  EXPECT_EQ(rowOf(opened, "nodes", "o-c4")["parent_id"], "o-c3");  // the branch root keeps its parent
  // Sheets and named styles travel complete, even though the branch lies on the first sheet alone.
  EXPECT_EQ(originIds(opened, "sheets"), (std::set<QString>{"o-m1-s0", "o-m1-s1", "o-m1-s2"}));
  EXPECT_EQ(originIds(opened, "named_styles"), std::set<QString>{"o-m1-style"});
  // The map row itself travels, but its properties are kept for whole-map shares.
  EXPECT_FALSE(rowOf(opened, "maps", "o-m1").contains("properties_json"));
  EXPECT_TRUE(opened.rowsOf("map_chat_messages")->empty());
  EXPECT_EQ(originIds(opened, "edges"), std::set<QString>{"o-e-in"});
  EXPECT_EQ(originIds(opened, "boundaries"), std::set<QString>{"o-b-in"});
  EXPECT_EQ(originIds(opened, "ai_contributions"), std::set<QString>{"o-ai-in"});
  EXPECT_EQ(originIds(opened, "node_chat_messages"), std::set<QString>{"o-chat-in"});
  // The target is not in this share, yet the link is translated because the node exists in the
  // map. Only a link to no row at all, as on c4, becomes null.
  EXPECT_EQ(rowOf(opened, "nodes", "o-c5")["link"], "node:o-m1-s0-b-first");
  EXPECT_TRUE(rowOf(opened, "nodes", "o-c4")["link"].is_null());
  EXPECT_EQ(rowOf(opened, "nodes", "o-c1")["link"], "node:o-c5");
  EXPECT_EQ(opened.tombstones.size(), 2u);  // whatever the scope
  EXPECT_EQ(opened.scope.sheetOriginIds.size(), 3u);
}

TEST_F(ShareTransferBuild, WireRowsHoldOriginIdsAndTheKeptExtKeys) {
  const ShareTransfer transfer = build();
  const ShareRow& c5 = rowOf(transfer, "nodes", "o-c5");
  // The table's column order, then ext_json's keys in their stored order (not sorted).
  std::vector<std::string> keys;
  // Walks the row in insertion order, which ordered_json keeps, so the check covers the order of
  // the columns as well as their names.
  for (const auto& [key, value] : c5.items()) keys.push_back(key);
  // There are 28 columns and 2 kept extra keys. The local id is absent because the row is known by
  // origin_id on the wire, and embedding is absent because that column does not travel.
  const std::vector<std::string> expected{
      "map_id",        "sheet_id",      "parent_id",     "node_text",      "note_html",   "detail_html",
      "image_ref",     "link",          "position_x",    "position_y",     "collapsed",   "position_side",
      "position_manual", "node_type",   "created_at",    "modified_at",    "style_json",  "edge_style_json",
      "icons_json",    "tags_json",     "attributes_json", "cloud_json",   "task_json",   "summary_of_json",
      "localised_style_ref", "origin_id", "rev_author",  "rev_counter",    "zeta_kept",   "alpha_kept"};
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(c5["node_text"], "Text of c5");  // the column wins over its ext_json namesake
  EXPECT_FALSE(c5.contains("embedding"));     // and a left-out column stays out
  EXPECT_EQ(c5["parent_id"], "o-c4");
  EXPECT_EQ(c5["sheet_id"], "o-m1-s0");
  EXPECT_EQ(c5["map_id"], "o-m1");
  // The unknown id stays as it is inside this list, unlike a link to a missing node, which is set
  // to null.
  EXPECT_EQ(rowOf(transfer, "nodes", "o-c4")["summary_of_json"], "[\"o-c5\",\"ghost\"]");
  EXPECT_FALSE(rowOf(transfer, "nodes", "o-c4").contains("embedding"));
  EXPECT_EQ(rowOf(transfer, "nodes", "c2")["link"], "https://example.org");
  // The two keys of difference are zeta_kept and alpha_kept: 30 for c5, 28 for c3.
  EXPECT_EQ(rowOf(transfer, "nodes", "o-c3").size(), c5.size() - 2);  // unreadable ext_json adds nothing
  EXPECT_EQ(rowOf(transfer, "boundaries", "o-b-half")["node_ids_json"], "[\"o-c5\",\"o-m1-s0-b-first\"]");
  EXPECT_EQ(rowOf(transfer, "boundaries", "o-b-empty")["node_ids_json"], "[]");
  EXPECT_EQ(rowOf(transfer, "sheets", "o-m1-s1")["root_node_id"], "o-m1-s1-a-root");
  EXPECT_EQ(rowOf(transfer, "edges", "o-e-out")["target_id"], "o-m1-s0-b-first");
  const ShareRow& map = rowOf(transfer, "maps", "o-m1");
  // Local bookkeeping of the sending store, which must not reach the file.
  for (const char* leftOut : {"id", "ext_json", "participant_id", "rev_counter_next", "shared_at", "tombstone_horizon"})
    EXPECT_FALSE(map.contains(leftOut)) << leftOut;
  EXPECT_TRUE(map.contains("properties_json"));
}

TEST_F(ShareTransferBuild, NullOriginIdsTravelAsTheirIdsAndASecondBuildDiffersOnlyInItsTime) {
  // Without an origin id the map's own id has to stand in everywhere at once: in the scope, in the
  // map row and in each map_id that points to it.
  db().execute("UPDATE maps SET origin_id = NULL");
  const ShareTransfer first = build({"c4", "c5", "c2"});
  EXPECT_EQ(first.scope.mapOriginId, "m1");
  EXPECT_EQ(rowOf(first, "maps", "m1")["origin_id"], "m1");
  EXPECT_EQ(rowOf(first, "nodes", "o-c4")["map_id"], "m1");
  // c2 and c4 share the root and c1 above them: listed once, root first; c2 itself is a member.
  EXPECT_EQ(first.scope.ancestorOriginIds, (QStringList{"o-m1-s0-a-root", "o-c1"}));
  // The anchors overlap, as c5 lies under c4 and c4 under c2. The members are what hangs from c2
  // down, so c3 is included without being named and nothing from c2 down is counted as an
  // ancestor.
  EXPECT_EQ(first.scope.memberOriginIds, (std::set<QString>{"c2", "o-c3", "o-c4", "o-c5"}));

  ShareTransfer second = awaitTask(buildShareTransfer(store, {"c4", "c5", "c2"}, "m1", kBuiltAt.addSecs(60)));
  EXPECT_EQ(second.exportedAt, kBuiltAt.addSecs(60));
  // Levels the one expected difference, so the text comparison can demand equality in everything
  // else, row order included. The first build has stamped shared_at by then, so this also shows
  // that the stamp does not leak into the transfer.
  second.exportedAt = first.exportedAt;
  EXPECT_EQ(second.toJson().dump(), first.toJson().dump());
}

// One build and one table to look at. The travelling ids are compared as a whole set, so an extra
// row fails as surely as a missing one.
struct ScopeCase {
  const char* name;
  QStringList anchors;
  const char* table;
  std::set<QString> travels;
};

TEST_F(ShareTransferBuild, WhichRowsTravelForEachScope) {
  const std::set<QString> allSheets{"o-m1-s0", "o-m1-s1", "o-m1-s2"};
  // Two anchors can complete what one leaves open: e-out joins c5 to m1-s0-b-first and travels
  // only when both ends do. Ancestors count as present too: with c5 as anchor, b-in (c4 and c5)
  // travels because c4 comes along above it, while b-empty stays behind.
  const ScopeCase cases[] = {
      {"whole map: every edge", {}, "edges", {"o-m1-s0-rel", "o-m1-s1-rel", "o-m1-s2-rel", "o-e-in", "o-e-out"}},
      {"whole map: the map chat", {}, "map_chat_messages", {"o-map-chat"}},
      {"whole map: empty and split boundaries too", {}, "boundaries",
       {"o-m1-s0-boundary", "o-m1-s1-boundary", "o-m1-s2-boundary", "o-b-in", "o-b-half", "o-b-empty"}},
      {"branch: every sheet", {"m1-s1-c-second"}, "sheets", allSheets},
      {"branch: the named styles", {"m1-s1-c-second"}, "named_styles", {"o-m1-style"}},
      {"branch: its root and chain only", {"m1-s1-c-second"}, "nodes", {"o-m1-s1-a-root", "o-m1-s1-c-second"}},
      {"branch: no edge with an end outside", {"m1-s0-b-first"}, "edges", {}},
      {"branch: no boundary with a member outside", {"m1-s0-b-first"}, "boundaries", {}},
      {"branch: chats of the included nodes", {"m1-s0-b-first"}, "node_chat_messages", {"o-chat-out"}},
      {"branch: contributions of ancestors travel", {"c4"}, "ai_contributions", {"o-ai-in"}},
      {"branch: contributions outside stay", {"c1"}, "ai_contributions", {"o-ai-in"}},
      {"two branches: an edge between them", {"c4", "m1-s0-b-first"}, "edges", {"o-e-in", "o-e-out"}},
      {"two branches: boundaries across them and over the chain", {"c5", "m1-s0-b-first"}, "boundaries",
       {"o-b-half", "o-b-in"}},
      {"branch: never the map chat", {"c1"}, "map_chat_messages", {}},
      {"an anchor that is no node: no node", {"ghost"}, "nodes", {}},
      {"an anchor that is no node: still the sheets", {"ghost"}, "sheets", allSheets},
  };
  for (const ScopeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ShareTransfer transfer = build(c.anchors);
    EXPECT_EQ(originIds(transfer, c.table), c.travels);
    // Holds for the unknown anchor as well: a table without rows is still listed, with a count of
    // 0.
    EXPECT_EQ(transfer.toJson()["counts"].size(), 9u);  // zeros included
  }
}

TEST_F(ShareTransferBuild, AMapWithANodeTooDeepIsRefused) {
  // Extends the chain from c5 down to c520. With the sheet's root at level 0, c513 is the last
  // node within the limit, so c514 to c520 are too deep.
  QList<schema::NodesCompanion> deep;
  QString parent = QStringLiteral("c5");
  for (int i = 6; i <= 520; ++i) {
    deep << makeNode(chain(i), "m1", "m1-s0", parent).toRow();
    parent = chain(i);
  }
  store.upsertNodes(deep);
  const QString refusal = QStringLiteral("ShareTooLarge: a node is nested more than 513 levels deep");
  EXPECT_EQ(test::failureOf([&] { build(); }), refusal);
  // Building refuses rather than cutting the branch short, for a branch as for the whole map.
  EXPECT_EQ(test::failureOf([&] { build({"c3"}); }), refusal);
  // The depth check looks at what would travel, so the deep chain on the first sheet does not
  // block a branch of the second.
  EXPECT_EQ(build({"m1-s1-a-root"}).rowCountOf("nodes"), 3);  // another sheet still travels
}

TEST_F(ShareTransferBuild, AMissingMapFailsAndWritesNothing) {
  // Calls the builder directly because the build helper is tied to the map m1.
  EXPECT_EQ(test::failureOf([&] { awaitTask(buildShareTransfer(store, {}, "nope", kBuiltAt)); }),
            "StateError: Map nope not found");
  // Counts over all maps: the failed build must not have stamped another one either.
  EXPECT_EQ(count("maps", "shared_at IS NOT NULL"), 0);
}

} // namespace
} // namespace corvane
