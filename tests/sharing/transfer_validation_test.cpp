/*
 * Checks the two ways validateShareTransfer answers a bad transfer: it throws when the shape or a
 * size is out of bounds, and it returns a repaired copy with warnings when the tree, links,
 * groupings or formatting are damaged. Each case starts from minimalTransfer, changes it and
 * compares the exact texts. Tree repairs go through repairedNodes, which hands back the nodes and
 * warnings together. The last tests cover the relabelling of older rows and checkReceivedTransfer,
 * which relabels and validates in one call.
 */
#include "share_test_support.h"

#include "support/await_task.h"

#include "sharing/share_errors.h"
#include "sharing/transfer_validation.h"

#include <gtest/gtest.h>

#include <functional>

namespace corvane {
namespace {

using test::failureOf;

// Adds an empty table at the end when the name is not there yet. That can move the other tables in
// memory, so a reference from an earlier call must not be used after a call that adds one.
std::vector<ShareRow>& rowsOf(ShareTransfer& transfer, const std::string& name) {
  for (ShareTable& table : transfer.tables)
    if (table.name == name) return table.rows;
  transfer.tables.push_back({name, {}});
  return transfer.tables.back().rows;
}

// The parent is any JSON value, so a test can pass null for a root or a number for a damaged row.
ShareRow node(const std::string& id, nlohmann::ordered_json parent, const std::string& sheet = "sheet-1") {
  return {{"origin_id", id}, {"map_id", "map-1"}, {"sheet_id", sheet}, {"parent_id", std::move(parent)}};
}

void addRows(ShareTransfer& transfer, const std::string& table, qsizetype count, const ShareRow& row = {{"origin_id", "r"}}) {
  // Grows the table by count, on top of the rows already there: the minimal transfer has one node,
  // so 49'999 more make exactly 50,000. The added rows are identical, origin id included, which
  // the size checks accept.
  rowsOf(transfer, table).resize(size_t(count) + rowsOf(transfer, table).size(), row);
}

// UTF-16 length `units` from two-byte and four-byte UTF-8 sequences.
std::string nonAsciiText(qsizetype units) {
  // The limit is in UTF-16 units while the string holds UTF-8. For 1,048,576 units this gives
  // 524,288 emoji of four bytes, 2,097,152 bytes in all, so a check that counted bytes would
  // refuse a text that has to pass.
  std::string text;
  for (qsizetype i = 0; i + 2 <= units; i += 2) text += "\xF0\x9F\x98\x80";  // one emoji: two units
  if (units % 2) text += "\xC3\xA9";                                         // é: one unit
  return text;
}

TEST(TransferValidation, RefusesOtherThanOneMapWithSheetsAndEachLimitPastItsValue) {
  using Change = std::function<void(ShareTransfer&)>;
  // Captures by copy, since the returned function runs after these parameters are gone.
  const auto rows = [](const char* table, qsizetype count) { return [=](ShareTransfer& t) { addRows(t, table, count); }; };
  const auto field = [](qsizetype units) {
    return [=](ShareTransfer& t) { rowsOf(t, "nodes")[0]["node_text"] = nonAsciiText(units); };
  };
  // The participant names are the numbers themselves, so no two entries merge and the vector has
  // exactly the size asked for.
  const auto vectorOf = [](qsizetype entries) {
    QList<VersionVector::Entry> counts;
    for (qsizetype i = 0; i < entries; ++i) counts.append({QString::number(i), 1});
    return VersionVector::fromCounts(counts);
  };
  // A change to the minimal transfer and the outcome it must have, with "ok" for no error. The
  // limits are mostly tried in pairs, at the last allowed value and one past it, so an off-by-one
  // in either direction shows.
  const struct {
    const char* name;
    Change change;
    QString expected;
  } cases[] = {
      {"minimal", [](ShareTransfer&) {}, "ok"},
      {"two maps", rows("maps", 1), "ShareMalformed: a transfer must contain exactly one map; this one has 2"},
      {"no maps table", [](ShareTransfer& t) { t.tables.erase(t.tables.begin()); },
       "ShareMalformed: a transfer must contain exactly one map; this one has 0"},
      {"map of another origin", [](ShareTransfer& t) { t.scope.mapOriginId = "map-2"; },
       "ShareMalformed: the map row is not the file's map"},
      {"no sheets", [](ShareTransfer& t) { rowsOf(t, "sheets").clear(); },
       "ShareMalformed: a transfer must contain at least one sheet"},
      {"50,000 nodes", rows("nodes", 49'999), "ok"},
      {"50,001 nodes", rows("nodes", 50'000), "ShareTooLarge: nodes has 50001 rows; the limit is 50000"},
      {"50,000 edges", rows("edges", 50'000), "ok"},
      {"50,001 edges", rows("edges", 50'001), "ShareTooLarge: edges has 50001 rows; the limit is 50000"},
      {"10,000 boundaries", rows("boundaries", 10'000), "ok"},
      {"10,001 boundaries", rows("boundaries", 10'001), "ShareTooLarge: boundaries has 10001 rows; the limit is 10000"},
      {"5,000 named styles", rows("named_styles", 5'000), "ok"},
      {"5,001 named styles", rows("named_styles", 5'001),
       "ShareTooLarge: named_styles has 5001 rows; the limit is 5000"},
      {"5,000 sheets", rows("sheets", 4'999), "ok"},
      {"5,001 sheets", rows("sheets", 5'000), "ShareTooLarge: sheets has 5001 rows; the limit is 5000"},
      {"50,000 tombstones", [](ShareTransfer& t) { t.tombstones.resize(50'000); }, "ok"},
      {"50,001 tombstones", [](ShareTransfer& t) { t.tombstones.resize(50'001); },
       "ShareTooLarge: too many deletion records"},
      {"100,000 chat and contribution rows",
       [](ShareTransfer& t) {
         // The limit is on the sum of the three tables: 40,000 + 30,000 + 30,000 is exactly
         // 100,000.
         addRows(t, "node_chat_messages", 40'000), addRows(t, "map_chat_messages", 30'000);
         addRows(t, "ai_contributions", 30'000);
       },
       "ok"},
      {"100,001 chat and contribution rows",
       [](ShareTransfer& t) {
         // One row more in one table, 100,001 in all, although none of the three is larger than
         // 40,001.
         addRows(t, "node_chat_messages", 40'000), addRows(t, "map_chat_messages", 30'001);
         addRows(t, "ai_contributions", 30'000);
       },
       "ShareTooLarge: too many chat and contribution rows"},
      {"50,000 context entries", [&](ShareTransfer& t) { t.context = vectorOf(50'000); }, "ok"},
      {"50,001 context entries", [&](ShareTransfer& t) { t.context = vectorOf(50'001); },
       "ShareTooLarge: the file's context has 50001 entries; the limit is 50000"},
      {"50,001 since entries", [&](ShareTransfer& t) { t.since = vectorOf(50'001); },
       "ShareTooLarge: the file's since has 50001 entries; the limit is 50000"},
      {"50,001 ancestors",
       [](ShareTransfer& t) {
         // The ancestors are a list, so the entries are counted directly.
         for (int i = 0; i < 50'001; ++i) t.scope.ancestorOriginIds.append(QString::number(i));
       },
       "ShareTooLarge: the file's ancestorOriginIds has 50001 entries; the limit is 50000"},
      {"50,000 members",
       [](ShareTransfer& t) {
         // The members are a set, so the ids have to differ for the size to reach 50,000.
         for (int i = 0; i < 50'000; ++i) t.scope.memberOriginIds.insert(QString::number(i));
       },
       "ok"},
      {"a text of 1,048,576 units in non-ASCII", field(1'048'576), "ok"},
      {"a text of 1,048,577 units in non-ASCII", field(1'048'577),
       "ShareTooLarge: a single field is 1048577 characters; the limit is 1048576"},
      {"an over-long JSON column of another table",
       [](ShareTransfer& t) { addRows(t, "named_styles", 1, {{"style_json", std::string(1'048'577, ' ')}}); },
       "ShareTooLarge: a single field is 1048577 characters; the limit is 1048576"},
      {"an over-long column name", [](ShareTransfer& t) { rowsOf(t, "maps")[0][std::string(1'048'577, 'k')] = 1; },
       "ShareTooLarge: a single field is 1048577 characters; the limit is 1048576"},
      {"an over-long scope id", [](ShareTransfer& t) { t.scope.sheetOriginIds.insert(QString(1'048'577, 'x')); },
       "ShareTooLarge: a single field is 1048577 characters; the limit is 1048576"},
      {"an over-long tombstone author",
       [](ShareTransfer& t) { t.tombstones.push_back({"nodes", "n", {QString(1'048'577, 'x'), 1}, {}}); },
       "ShareTooLarge: a single field is 1048577 characters; the limit is 1048576"},
      {"an over-long row in a table this build does not sync",
       [](ShareTransfer& t) { addRows(t, "secrets", 1, {{"v", std::string(1'048'577, 'x')}}); },
       "ShareTooLarge: a single field is 1048577 characters; the limit is 1048576"},
  };
  for (const auto& c : cases) {
    // Starts afresh for each case, so no change carries over into the next.
    ShareTransfer transfer = test::minimalTransfer();
    c.change(transfer);
    EXPECT_EQ(failureOf([&] { validateShareTransfer(transfer); }), c.expected) << c.name;
  }
}

// Holds copies, so the result stays valid after the validated transfer is gone.
struct Repaired {
  std::vector<ShareRow> nodes;
  QStringList warnings;

  const ShareRow& nodeOf(const std::string& id) const {
    for (const ShareRow& row : nodes)
      if (row["origin_id"] == id) return row;
    // A node that repair has dropped ends the test with its id, where an empty row could pass for
    // a node without a parent.
    throw std::out_of_range(id);
  }
};

// Replaces the nodes entirely, so callers list the root themselves. Without sheets of their own
// they keep the minimal one, whose root is root-1.
Repaired repairedNodes(const std::vector<ShareRow>& nodes, const std::vector<ShareRow>& sheets = {}) {
  ShareTransfer transfer = test::minimalTransfer();
  rowsOf(transfer, "nodes") = nodes;
  if (!sheets.empty()) rowsOf(transfer, "sheets") = sheets;
  const ValidatedTransfer validated = validateShareTransfer(transfer);
  return {*validated.transfer.rowsOf("nodes"), validated.warnings};
}

// One warning is expected per node that is moved, not per node that sits in the damaged part.
const QString kLoop = "A loop in the node structure was broken by moving a node to the root.";
const QString kMissing = "A node pointed at a parent that is not in the file; it was moved to the root.";
const QString kDeep = "A node was nested too deeply; it was moved to the root.";

TEST(TransferValidation, DetachesRootsAndBreaksLoopsWithOneWarningEach) {
  // root-1 and n-1 are each other's parent. Detaching the root already opens that loop, so n-1
  // keeps its parent and no loop warning follows.
  Repaired rootWithParent = repairedNodes({node("root-1", "n-1"), node("n-1", "root-1")});
  EXPECT_TRUE(rootWithParent.nodeOf("root-1")["parent_id"].is_null());
  EXPECT_EQ(rootWithParent.warnings, QStringList{"The root node had a parent; it was detached."});

  // Two loops, two warnings. In the first only a moves, to root-1, and b stays under a; the second
  // is a node that is its own parent and goes to the root too.
  Repaired loop = repairedNodes({node("root-1", nullptr), node("a", "b"), node("b", "a"), node("self", "self")});
  EXPECT_EQ(loop.nodeOf("a")["parent_id"], "root-1");
  EXPECT_EQ(loop.nodeOf("b")["parent_id"], "a");
  EXPECT_EQ(loop.nodeOf("self")["parent_id"], "root-1");
  EXPECT_EQ(loop.warnings, (QStringList{kLoop, kLoop}));
}

TEST(TransferValidation, AChainStaysAt513LevelsAndMovesAt514WithItsDescendants) {
  std::vector<ShareRow> chain{node("root-1", nullptr)};
  // n1 hangs on the root at level 1, so the number in each name is the node's level.
  for (int level = 1; level <= 516; ++level)
    chain.push_back(node("n" + std::to_string(level), level == 1 ? "root-1" : "n" + std::to_string(level - 1)));
  const Repaired repaired = repairedNodes(chain);
  EXPECT_EQ(repaired.nodeOf("n513")["parent_id"], "n512");
  // Once n514 is under the root it stands at level 1, with n515 at 2 and n516 at 3. They are then
  // within the limit and keep their parents, hence the single warning.
  EXPECT_EQ(repaired.nodeOf("n514")["parent_id"], "root-1");
  EXPECT_EQ(repaired.nodeOf("n515")["parent_id"], "n514");
  EXPECT_EQ(repaired.nodeOf("n516")["parent_id"], "n515");
  EXPECT_EQ(repaired.warnings, QStringList{kDeep});
}

TEST(TransferValidation, AMovedNodeGoesUnderItsOwnSheetsRootElseTheFirstTravellingOneWithItsBranch) {
  // Each sheet names its root, and the test leaves one of those roots out of the nodes.
  const std::vector<ShareRow> sheets{{{"origin_id", "sheet-1"}, {"root_node_id", "root-1"}},
                                     {{"origin_id", "sheet-2"}, {"root_node_id", "root-2"}},
                                     {{"origin_id", "sheet-3"}, {"root_node_id", "root-3"}}};
  // root-1 does not travel: the fallback is the second sheet's root.
  const Repaired repaired = repairedNodes({node("root-2", nullptr, "sheet-2"), node("root-3", nullptr, "sheet-3"),
                                           node("lost-1", "gone", "sheet-1"), node("child", "lost-1", "sheet-1"),
                                           node("lost-3", "gone", "sheet-3"), node("odd", 42, "sheet-3")},
                                          sheets);
  // Its own sheet-1 has no root in the file, so it goes under root-2 and must take that sheet's id
  // too; otherwise parent and child would lie on different sheets.
  EXPECT_EQ(repaired.nodeOf("lost-1")["parent_id"], "root-2");
  EXPECT_EQ(repaired.nodeOf("lost-1")["sheet_id"], "sheet-2");
  EXPECT_EQ(repaired.nodeOf("child")["parent_id"], "lost-1");
  // The child keeps its parent but changes sheet with it, because a moved branch stays together.
  EXPECT_EQ(repaired.nodeOf("child")["sheet_id"], "sheet-2");
  EXPECT_EQ(repaired.nodeOf("lost-3")["parent_id"], "root-3");
  EXPECT_EQ(repaired.nodeOf("lost-3")["sheet_id"], "sheet-3");
  // A parent that is not a string is treated like one that is missing.
  EXPECT_EQ(repaired.nodeOf("odd")["parent_id"], "root-3");
  // For lost-1, lost-3 and odd. The child changed sheet without being moved itself, so it adds
  // none.
  EXPECT_EQ(repaired.warnings, (QStringList{kMissing, kMissing, kMissing}));

  // With no root to hang it on, the node is kept and left without a parent.
  const Repaired rootless = repairedNodes({node("lost", "gone")}, {{{"origin_id", "sheet-1"}, {"root_node_id", "root-9"}}});
  EXPECT_TRUE(rootless.nodeOf("lost")["parent_id"].is_null());
}

TEST(TransferValidation, DropsDanglingLinksAndGroupingsAndClearsUnreadableFormatting) {
  ShareTransfer transfer = test::minimalTransfer();
  rowsOf(transfer, "nodes").push_back(node("n-1", "root-1"));
  // A loop as well, so that the test can show where tree repairs come in the order of warnings.
  rowsOf(transfer, "nodes").push_back(node("loop", "loop"));
  // One edge with both ends present, then a missing target, a missing source and a source that is
  // not a string. The last three are dropped.
  rowsOf(transfer, "edges") = {{{"origin_id", "e-ok"}, {"source_id", "root-1"}, {"target_id", "n-1"}},
                               {{"origin_id", "e-1"}, {"source_id", "root-1"}, {"target_id", "away"}},
                               {{"origin_id", "e-2"}, {"source_id", "away"}, {"target_id", "n-1"}},
                               {{"origin_id", "e-3"}, {"source_id", 5}, {"target_id", "n-1"}}};
  // b-mixed loses two entries and keeps two, b-out has nobody left, and b-unreadable is cut-off
  // JSON. Only the last two are dropped and counted.
  rowsOf(transfer, "boundaries") = {{{"origin_id", "b-mixed"}, {"node_ids_json", "[\"n-1\", \"away\", 3, \"root-1\"]"}},
                                    {{"origin_id", "b-out"}, {"node_ids_json", "[\"away\"]"}},
                                    {{"origin_id", "b-unreadable"}, {"node_ids_json", "[\"n-1\""}}};
  // Fetched after edges and boundaries were added, because adding a table can move the rows that
  // an earlier reference points to.
  auto& nodes = rowsOf(transfer, "nodes");
  // Three values to be cleared: an object in tags_json, an empty text and a bare number. The array
  // in icons_json and the object in task_json are readable and have to stay.
  nodes[0]["tags_json"] = "{\"a\":1}";
  nodes[0]["style_json"] = "";
  nodes[0]["cloud_json"] = 5;
  nodes[0]["icons_json"] = "[\"star\"]";
  nodes[0]["task_json"] = " {\"done\":true}";
  rowsOf(transfer, "unknown_table") = {{{"sql", "DROP TABLE maps"}}};
  // A copy taken before validation, to compare with afterwards.
  const ShareTransfer received = transfer;

  const ValidatedTransfer validated = validateShareTransfer(transfer);
  EXPECT_EQ(transfer, received) << "the given transfer is not changed";
  // The order is fixed: tree, links, groupings, formatting. The unknown table is left out without
  // a warning of its own, and b-mixed, which only shrank, is not counted among the groupings.
  EXPECT_EQ(validated.warnings,
            (QStringList{kLoop, "3 link(s) pointed outside the transfer and were dropped.",
                         "2 grouping(s) referred to nodes that are not in the transfer and were dropped.",
                         "3 piece(s) of formatting could not be read and were cleared. The content itself is intact."}));
  const auto& edges = *validated.transfer.rowsOf("edges");
  ASSERT_EQ(edges.size(), 1u);
  EXPECT_EQ(edges[0]["origin_id"], "e-ok");
  const auto& boundaries = *validated.transfer.rowsOf("boundaries");
  ASSERT_EQ(boundaries.size(), 1u);
  // The filtered list is written out anew, so the blanks after the commas are gone while the order
  // of the members is kept.
  EXPECT_EQ(boundaries[0]["node_ids_json"], "[\"n-1\",\"root-1\"]");
  const ShareRow& root = validated.transfer.rowsOf("nodes")->front();
  EXPECT_TRUE(root["tags_json"].is_null());
  EXPECT_TRUE(root["style_json"].is_null());
  EXPECT_TRUE(root["cloud_json"].is_null());
  EXPECT_EQ(root["icons_json"], "[\"star\"]");
  // Readable formatting is passed on untouched, down to its leading blank; it is checked but not
  // rewritten.
  EXPECT_EQ(root["task_json"], " {\"done\":true}");
  EXPECT_EQ(validated.transfer.rowsOf("unknown_table"), nullptr);
  EXPECT_EQ(validated.transfer.scope, received.scope);
}

TEST(TransferValidation, UpgradingLabelsOlderRowsAsTheCurrentFormat) {
  // At 10 and above the transfer comes back equal, so a newer label is never lowered.
  for (const qint64 version : {qint64(14), qint64(20), qint64(10)}) {
    ShareTransfer transfer = test::minimalTransfer();
    transfer.dbSchemaVersion = version;
    EXPECT_EQ(upgradeTransferRows(transfer), transfer);
  }
  // Anything below 10 is raised to 10, here from just under the boundary and from the smallest
  // value the type can hold. The rows themselves do not change.
  for (const qint64 version : {qint64(9), std::numeric_limits<qint64>::min()}) {
    ShareTransfer transfer = test::minimalTransfer();
    transfer.dbSchemaVersion = version;
    const ShareTransfer upgraded = upgradeTransferRows(transfer);
    EXPECT_EQ(upgraded.dbSchemaVersion, 10);
    EXPECT_EQ(upgraded.tables, transfer.tables);
  }
}

TEST(TransferValidation, ChecksAReceivedTransferOnAWorker) {
  ShareTransfer transfer = test::minimalTransfer();
  // Old enough to need the new label, so the 10 expected below proves that the upgrade is part of
  // this call and not left to the caller.
  transfer.dbSchemaVersion = 3;
  const ValidatedTransfer validated = test::awaitTask(checkReceivedTransfer(transfer));
  EXPECT_EQ(validated.transfer.dbSchemaVersion, 10);
  EXPECT_TRUE(validated.warnings.isEmpty());
}

} // namespace
} // namespace corvane
