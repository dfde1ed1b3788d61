/*
 * Builds small replicas of one map in memory and checks what mergeTransfer plans when one
 * replica's file meets the other's rows. A Replica becomes a file through transferOf, with origin
 * ids in its references, and the receiver's state through localStateOf, with local ids there. The
 * two-sided tests cross the files, planning A from B's and B from A's, and expect the same outcome
 * on both. Plans are inspected but not applied; textAfter works out what applying one would leave.
 */
#include "sharing/merge_plan.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace corvane {
namespace {

// Author ids break ties, and kA sorts below kB, so B wins where times are equal. Swapping the two
// would turn those expectations round.
const QString kA = QStringLiteral("aaaaaaaa-0000-4000-8000-000000000000");
const QString kB = QStringLiteral("bbbbbbbb-0000-4000-8000-000000000000");

std::string s(const QString& text) { return text.toStdString(); }

// A node of one replica's copy, named by origin ids; the replica keeps it under the local id
// "L" + origin, so references held locally never equal the file's.
struct Node {
  QString origin;
  std::optional<QString> parent;
  QString text;
  VersionStamp stamp;
  qint64 modifiedAt = 1000;
};

struct Replica {
  QString participant;
  VersionVector vector;
  std::vector<Node> nodes;
  std::vector<ShareTombstone> tombstones;
  std::vector<std::pair<std::string, ShareRow>> otherRows;  // table, row as it travels
};

QString localId(const QString& origin) { return QStringLiteral("L") + origin; }

// References stay origin ids here. A node without a parent gets an explicit null in parent_id,
// which localRowOf passes over because it rewrites strings only.
ShareRow wireNode(const Node& node) {
  return {{"origin_id", s(node.origin)},
          {"map_id", "m"},
          {"sheet_id", "s1"},
          {"parent_id", node.parent ? nlohmann::json(s(*node.parent)) : nlohmann::json(nullptr)},
          {"node_text", s(node.text)},
          {"rev_author", s(node.stamp.author)},
          {"rev_counter", node.stamp.counter},
          {"modified_at", node.modifiedAt}};
}

ShareRow wireSheet() {
  return {{"origin_id", "s1"}, {"map_id", "m"},          {"root_node_id", "root"},
          {"title", "Sheet"},   {"rev_author", s(kA)}, {"rev_counter", 1}};
}

// The replica's rows as its database holds them: local ids in every reference column.
LocalRow localRowOf(ShareRow row, const VersionStamp& stamp, std::optional<qint64> modifiedAt) {
  LocalRow local;
  local.originId = QString::fromStdString(row["origin_id"].get<std::string>());
  local.id = localId(local.originId);
  // "p" becomes "Lp", while the null parent of a root stays null. A new reference column must be
  // listed here, or the state would hold an origin id where a local one belongs.
  for (const char* column : {"map_id", "sheet_id", "parent_id", "root_node_id", "node_id", "source_id", "target_id"})
    if (row.contains(column) && row[column].is_string())
      row[column] = s(localId(QString::fromStdString(row[column].get<std::string>())));
  row["id"] = s(local.id);
  local.stamp = stamp;
  local.modifiedAt = QDateTime::fromSecsSinceEpoch(modifiedAt.value_or(0), Qt::UTC);
  local.row = std::move(row);
  return local;
}

LocalShareState localStateOf(const Replica& replica) {
  LocalShareState state;
  state.localMapId = localId(QStringLiteral("m"));
  state.localVector = replica.vector;
  state.rows["sheets"].insert(QStringLiteral("s1"), localRowOf(wireSheet(), {kA, 1}, std::nullopt));
  for (const Node& node : replica.nodes)
    state.rows["nodes"].insert(node.origin, localRowOf(wireNode(node), node.stamp, node.modifiedAt));
  for (const auto& [table, row] : replica.otherRows) {
    const VersionStamp stamp{QString::fromStdString(row.value("rev_author", "")), row.value("rev_counter", qint64(0))};
    LocalRow local = localRowOf(row, stamp, row.contains("modified_at") ? std::optional(row["modified_at"].get<qint64>())
                                                                         : std::nullopt);
    state.rows[table].insert(local.originId, std::move(local));
  }
  for (const ShareTombstone& tombstone : replica.tombstones)
    state.tombstones[s(tombstone.table)].insert(tombstone.originId, {tombstone.stamp, tombstone.deletedAt});
  return state;
}

// The sender's vector travels as the file's context, which tells the receiver what the sender had
// already seen. tombstoneHorizon stays unset, so it plays no part unless a test sets one.
ShareTransfer transferOf(const Replica& replica) {
  ShareTransfer transfer;
  transfer.exportedAt = QDateTime::fromSecsSinceEpoch(5000, Qt::UTC);
  transfer.senderParticipantId = replica.participant;
  transfer.context = replica.vector;
  transfer.scope.mapOriginId = QStringLiteral("m");
  transfer.scope.whole = true;
  std::map<std::string, std::vector<ShareRow>> tables;
  tables["sheets"].push_back(wireSheet());
  for (const Node& node : replica.nodes) tables["nodes"].push_back(wireNode(node));
  for (const auto& [table, row] : replica.otherRows) tables[table].push_back(row);
  // The list fixes the order of the tables, which walking the std::map would make alphabetical.
  // Sheets therefore stand first, and the sheet title test relies on that.
  for (const char* name : {"sheets", "nodes", "edges", "ai_contributions", "node_chat_messages"})
    if (tables.contains(name)) transfer.tables.push_back({name, tables[name]});
  transfer.tombstones = replica.tombstones;
  return transfer;
}

ShareTombstone tombstoneOf(const QString& origin, VersionStamp stamp, qint64 deletedAt) {
  return {QStringLiteral("nodes"), origin, std::move(stamp), QDateTime::fromSecsSinceEpoch(deletedAt, Qt::UTC)};
}

// Matches on the origin id alone, so ids must differ across tables within a test. The pointer goes
// into the vector passed in and must not outlive it.
const RowChange* changeOf(const std::vector<RowChange>& changes, const QString& origin) {
  const auto it = std::find_if(changes.begin(), changes.end(), [&](const RowChange& c) { return c.originId == origin; });
  return it == changes.end() ? nullptr : &*it;
}

bool deletes(const MergePlan& plan, const std::string& table, const QString& origin) {
  return std::any_of(plan.deletes.begin(), plan.deletes.end(),
                     [&](const RowDeletion& d) { return d.table == table && d.originId == origin; });
}

// What the receiver holds for a node once the plan is applied: its text, or none when absent.
std::optional<QString> textAfter(const Replica& receiver, const MergePlan& plan, const QString& origin) {
  // A change is looked up before a deletion, so a node in both would count as present. With
  // neither, the receiver's own copy stands, and a node it never had gives none.
  const RowChange* change = changeOf(plan.updates, origin);
  if (!change) change = changeOf(plan.adds, origin);
  if (change) return QString::fromStdString(change->incoming["node_text"].get<std::string>());
  if (deletes(plan, "nodes", origin)) return std::nullopt;
  for (const Node& node : receiver.nodes)
    if (node.origin == origin) return node.text;
  return std::nullopt;
}

// vectorOf(7, 2) stands for having seen A's changes up to 7 and B's up to 2. A stamp is covered
// when its counter is no greater than its author's entry: A:7 is covered, B:3 is not.
VersionVector vectorOf(qint64 a, qint64 b) { return VersionVector::fromCounts({{kA, a}, {kB, b}}); }

struct WinnerCase {
  const char* name;
  std::optional<Node> onA;  // none: A deleted it, with the tombstone below
  // Each case must fill this in, since the test dereferences it unchecked.
  std::optional<Node> onB;
  std::optional<ShareTombstone> tombstoneOnA;
  VersionVector vectorA;
  VersionVector vectorB;
  std::optional<QString> expected;  // the text both hold, none when both lack the node
};

// Time and author count only when neither side saw the other's version. In the first case B's 7
// for A covers A:7, but A's 0 for B does not cover B:2, so B's text wins despite 1500 against
// 2000. In the second, A:8 exceeds B's 7 and B:3 exceeds A's 0, so they are concurrent and 3000
// beats 2000.
TEST(MergePlan, BothReplicasPickTheSameWinnerFromEachOthersFiles) {
  const QString n = QStringLiteral("n1");
  auto node = [&](const char* text, const QString& author, qint64 counter, qint64 modifiedAt) {
    return Node{n, std::nullopt, QString::fromUtf8(text), {author, counter}, modifiedAt};
  };
  const WinnerCase cases[] = {
      // B got A's version (A:7) and edited it; B's clock is behind and its counter below A's.
      {"B's later edit wins though its time and counter are lower", node("from A", kA, 7, 2000),
       node("edited on B", kB, 2, 1500), std::nullopt, vectorOf(7, 0), vectorOf(7, 2), QStringLiteral("edited on B")},
      {"Concurrent: the later time wins", node("A's", kA, 8, 3000), node("B's", kB, 3, 2000), std::nullopt,
       vectorOf(8, 0), vectorOf(7, 3), QStringLiteral("A's")},
      {"Concurrent, equal seconds: the greater author wins", node("A's", kA, 9, 2000), node("B's", kB, 3, 2000),
       std::nullopt, vectorOf(9, 0), vectorOf(7, 3), QStringLiteral("B's")},
      {"A deleted a version B never changed: gone on both", std::nullopt, node("from A", kA, 7, 2000),
       tombstoneOf(n, {kA, 8}, 2500), vectorOf(8, 0), vectorOf(7, 0), std::nullopt},
      {"B renamed what A deleted, the rename later: kept on both", std::nullopt, node("renamed on B", kB, 1, 3000),
       tombstoneOf(n, {kA, 8}, 2500), vectorOf(8, 0), vectorOf(7, 1), QStringLiteral("renamed on B")},
      {"B renamed what A deleted, the deletion later: gone on both", std::nullopt, node("renamed on B", kB, 1, 2000),
       tombstoneOf(n, {kA, 8}, 2500), vectorOf(8, 0), vectorOf(7, 1), std::nullopt},
      {"Equal seconds, the renamer's author greater: kept on both", std::nullopt, node("renamed on B", kB, 1, 2500),
       tombstoneOf(n, {kA, 8}, 2500), vectorOf(8, 0), vectorOf(7, 1), QStringLiteral("renamed on B")},
      {"Equal seconds, the deleter's author greater: gone on both", std::nullopt, node("renamed on A", kA, 9, 2500),
       tombstoneOf(n, {kB, 4}, 2500), vectorOf(9, 0), vectorOf(7, 4), std::nullopt},
  };
  for (const WinnerCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The last case swaps the roles: the deleter is B; the helper's A side is then the renamer.
    const bool deleterIsB = c.tombstoneOnA && c.tombstoneOnA->stamp.author == kB;
    Replica a{kA, c.vectorA, {}, {}, {}};
    Replica b{kB, c.vectorB, {}, {}, {}};
    // Only the contents change places. The vectors stay put, as (9, 0) already covers the
    // renamer's A:9 and (7, 4) the deleter's B:4.
    if (deleterIsB) {
      a.nodes.push_back(*c.onB);
      b.tombstones.push_back(*c.tombstoneOnA);
    } else {
      if (c.onA) a.nodes.push_back(*c.onA);
      if (c.tombstoneOnA) a.tombstones.push_back(*c.tombstoneOnA);
      b.nodes.push_back(*c.onB);
    }
    const MergePlan onA = mergeTransfer(transferOf(b), localStateOf(a));
    const MergePlan onB = mergeTransfer(transferOf(a), localStateOf(b));
    EXPECT_EQ(textAfter(a, onA, n), c.expected);
    EXPECT_EQ(textAfter(b, onB, n), c.expected);
    // Each merged vector takes the greater count per author, so (8, 0) and (7, 3) give (8, 3) on
    // both sides.
    EXPECT_EQ(onA.mergedVector, onB.mergedVector);
  }
}

TEST(MergePlan, ConcurrentVersionsOfATableWithoutTimesGoByAuthorThenCounter) {
  // Sheets read as 1970 here and would take the file's export time there, so each side would
  // take the other's title; the stamps alone decide instead.
  ShareRow titleA = wireSheet(), titleB = wireSheet();
  titleA["title"] = "A's title", titleA["rev_author"] = s(kA), titleA["rev_counter"] = 9;
  titleB["title"] = "B's title", titleB["rev_author"] = s(kB), titleB["rev_counter"] = 2;
  // A:9 is beyond B's 7 and B:2 beyond A's 0, so the titles are concurrent. The author is compared
  // before the counter, which is why B's 2 beats A's 9.
  Replica a{kA, vectorOf(9, 0), {}, {}, {{"sheets", titleA}}};
  Replica b{kB, vectorOf(7, 2), {}, {}, {{"sheets", titleB}}};
  // The helpers put the plain sheet on both sides under the same origin id. It must leave both, so
  // that just the titled sheet is compared.
  auto planOf = [](const Replica& from, const Replica& into) {
    ShareTransfer transfer = transferOf(from);
    transfer.tables[0].rows.erase(transfer.tables[0].rows.begin());  // the plain sheet row the helper adds
    LocalShareState state = localStateOf(into);
    state.rows["sheets"].remove(QStringLiteral("s1"));
    for (const auto& [table, row] : into.otherRows) {
      LocalRow local = localRowOf(row, {QString::fromStdString(row["rev_author"].get<std::string>()),
                                        row["rev_counter"].get<qint64>()}, std::nullopt);
      state.rows[table].insert(local.originId, local);
    }
    return mergeTransfer(transfer, state);
  };
  const MergePlan onA = planOf(b, a);
  const MergePlan onB = planOf(a, b);
  ASSERT_EQ(onA.updates.size(), 1u);
  EXPECT_EQ(onA.updates[0].incoming["title"], "B's title");
  EXPECT_TRUE(onB.updates.empty());
  // The side that wins changes nothing and counts its row as kept, yet both sides count the
  // conflict.
  EXPECT_EQ(onB.keeps, 1);
  EXPECT_EQ(onA.conflicts, 1);
  EXPECT_EQ(onB.conflicts, 1);
}

TEST(MergePlan, AFileAppliedAgainOrWhollySeenIsNothingToDo) {
  const Replica a{kA, vectorOf(3, 0), {{QStringLiteral("root"), std::nullopt, QStringLiteral("Root"), {kA, 1}},
                                       {QStringLiteral("n1"), QStringLiteral("root"), QStringLiteral("x"), {kA, 3}}},
                  {}, {}};
  // Same stamps, local ids in the references: the content keys differ, the stamps were seen.
  const MergePlan again = mergeTransfer(transferOf(a), localStateOf(a));
  EXPECT_TRUE(again.isNothingToDo());
  EXPECT_TRUE(again.needsNoReview());
  // The same content under another stamp is no change either.
  Replica restamped = a;
  // B:4 is outside the receiver's vector (3, 0), so the stamp no longer settles it and the
  // contents must be compared.
  restamped.nodes[1].stamp = {kB, 4};
  LocalShareState sameContent = localStateOf(a);
  // Wire rows replace the local ones so that parent_id reads the same on both sides; with "Lroot"
  // against "root" the keys would differ. The stored stamps stay as they were.
  for (LocalRow& row : sameContent.rows["nodes"]) row.row = wireNode(row.originId == "n1" ? a.nodes[1] : a.nodes[0]);
  EXPECT_TRUE(mergeTransfer(transferOf(restamped), sameContent).isNothingToDo());
}

TEST(MergePlan, ContentKeyLeavesOutStampsTimesAndLocalStateAndReadsIntegersAlike) {
  // nlohmann keeps signed and unsigned integers as separate types, and its parser makes
  // non-negative numbers unsigned. The same 5 can thus be signed in a stored row and unsigned in a
  // received one, and the key must not tell them apart.
  const ShareRow stored = {{"origin_id", "n1"}, {"position_x", nlohmann::json(qint64(5))}, {"id", "L1"},
                           {"rev_author", "a"}, {"rev_counter", 1},  {"modified_at", 10},
                           {"ext_json", "{}"},  {"participant_id", "p"}, {"shared_at", 3}};
  const ShareRow received = {{"origin_id", "n1"}, {"position_x", nlohmann::json(quint64(5))}, {"rev_author", "b"},
                             {"rev_counter", 9},  {"modified_at", 99},  {"tombstone_horizon", 4},
                             {"rev_counter_next", 7}};
  EXPECT_EQ(rowContentKey(stored), rowContentKey(received));
  ShareRow moved = received;
  moved["position_x"] = 6;
  EXPECT_NE(rowContentKey(stored), rowContentKey(moved));
}

TEST(MergePlan, ChatsAndContributionsAreWrittenOnceAndNeverUpdated) {
  ShareRow chat = {{"origin_id", "c1"}, {"map_id", "m"}, {"node_id", "n1"}, {"content", "hello"},
                   {"rev_author", s(kA)}, {"rev_counter", 2}};
  Replica a{kA, vectorOf(2, 0), {{QStringLiteral("n1"), std::nullopt, QStringLiteral("x"), {kA, 1}}}, {},
            {{"node_chat_messages", chat}}};
  Replica b = a;
  b.participant = kB;
  // B:5 is new to A, whose vector has 0 for B, so stamps alone would let the edited chat in. It
  // stays out because a chat already held is not rewritten.
  b.vector = vectorOf(0, 5);
  b.otherRows[0].second["content"] = "edited";
  b.otherRows[0].second["rev_author"] = s(kB);
  b.otherRows[0].second["rev_counter"] = 5;
  const MergePlan plan = mergeTransfer(transferOf(b), localStateOf(a));
  EXPECT_EQ(changeOf(plan.updates, QStringLiteral("c1")), nullptr);
  EXPECT_EQ(changeOf(plan.adds, QStringLiteral("c1")), nullptr);
}

TEST(MergePlan, ARowTravellingWithItsOwnTombstoneWasPutBackAndStays) {
  // A deleted n1 and undid that before sharing: the file carries both.
  Replica a{kA, vectorOf(9, 0), {{QStringLiteral("n1"), std::nullopt, QStringLiteral("back"), {kA, 9}}},
            {tombstoneOf(QStringLiteral("n1"), {kA, 8}, 2000)}, {}};
  // B has seen neither the deletion A:8 nor the return A:9. Taking the tombstone by itself would
  // delete n1, so the newer row in the same file has to outweigh it.
  Replica b{kB, vectorOf(7, 0), {{QStringLiteral("n1"), std::nullopt, QStringLiteral("old"), {kA, 7}}}, {}, {}};
  const MergePlan onB = mergeTransfer(transferOf(a), localStateOf(b));
  EXPECT_TRUE(onB.deletes.empty());
  EXPECT_EQ(textAfter(b, onB, QStringLiteral("n1")), QStringLiteral("back"));
}

TEST(MergePlan, ADeletedNodeTakesItsChatsContributionsAndEdgesAndItsChildrenMoveUp) {
  const QString root = QStringLiteral("root"), p = QStringLiteral("p"), x = QStringLiteral("x");
  const QString child = QStringLiteral("child"), updated = QStringLiteral("updated"), incoming = QStringLiteral("new");
  // The tree is root, p, x, with child and updated both under x. B's stamps run up to A:7 and A's
  // vector reaches 10, so A had seen them all and its deletion of x is not concurrent with
  // anything here.
  Replica b{kB, vectorOf(7, 0),
            {{root, std::nullopt, QStringLiteral("Root"), {kA, 1}},
             {p, root, QStringLiteral("P"), {kA, 2}},
             {x, p, QStringLiteral("X"), {kA, 3}},
             {child, x, QStringLiteral("C"), {kA, 4}},
             {updated, x, QStringLiteral("U"), {kA, 5}}},
            {},
            {{"node_chat_messages", {{"origin_id", "chat"}, {"node_id", "x"}, {"rev_author", s(kA)}, {"rev_counter", 6}}},
             {"ai_contributions", {{"origin_id", "ai"}, {"node_id", "x"}, {"rev_author", s(kA)}, {"rev_counter", 6}}},
             {"edges", {{"origin_id", "e"}, {"source_id", "root"}, {"target_id", "x"}, {"rev_author", s(kA)}, {"rev_counter", 7}}}}};
  // A deleted x, moved `updated` under root, and carries a new child of x written before.
  Replica a{kA, vectorOf(10, 0),
            {{root, std::nullopt, QStringLiteral("Root"), {kA, 1}},
             {p, root, QStringLiteral("P"), {kA, 2}},
             {updated, root, QStringLiteral("U"), {kA, 9}},
             {incoming, x, QStringLiteral("N"), {kA, 10}}},
            {tombstoneOf(x, {kA, 8}, 2000)},
            {}};
  // The file has a tombstone for x alone. The chat, contribution and edge go because they refer to
  // x; child, merely absent from the file, is kept and moved.
  const MergePlan plan = mergeTransfer(transferOf(a), localStateOf(b));
  for (const auto& [table, origin] : {std::pair<std::string, QString>{"nodes", x}, {"node_chat_messages", "chat"},
                                     {"ai_contributions", "ai"}, {"edges", "e"}})
    EXPECT_TRUE(deletes(plan, table, origin)) << table;
  ASSERT_EQ(plan.reparents.size(), 1u);  // `updated` moves with its update
  EXPECT_EQ(plan.reparents[0].originId, child);
  // Reparents name local ids, hence "Lp", while incoming rows still carry origin ids, hence "p"
  // below. Both mean p, the nearest surviving ancestor of x.
  EXPECT_EQ(plan.reparents[0].newParentId, localId(p));
  ASSERT_NE(changeOf(plan.adds, incoming), nullptr);
  EXPECT_EQ(changeOf(plan.adds, incoming)->incoming["parent_id"], "p");
  EXPECT_EQ(changeOf(plan.updates, updated)->incoming["parent_id"], "root");
}

TEST(MergePlan, AChildAddedUnderANodeTheOtherSideDeletedGoesUnderTheSameAncestorOnBoth) {
  const QString root = QStringLiteral("root"), p = QStringLiteral("p"), x = QStringLiteral("x"), c = QStringLiteral("c");
  const Node rootNode{root, std::nullopt, QStringLiteral("Root"), {kA, 1}};
  const Node pNode{p, root, QStringLiteral("P"), {kA, 2}};
  const Node xNode{x, p, QStringLiteral("X"), {kA, 3}};
  // A no longer has x, so it learns from x's row in B's file that the way up from c leads through
  // x to p. B finds the same way in its own rows.
  Replica a{kA, vectorOf(4, 0), {rootNode, pNode}, {tombstoneOf(x, {kA, 4}, 2000)}, {}};
  Replica b{kB, vectorOf(3, 1), {rootNode, pNode, xNode, {c, x, QStringLiteral("C"), {kB, 1}}}, {}, {}};
  const MergePlan onA = mergeTransfer(transferOf(b), localStateOf(a));
  EXPECT_EQ(changeOf(onA.adds, x), nullptr);  // a tombstone is never revived by an older version
  ASSERT_NE(changeOf(onA.adds, c), nullptr);
  EXPECT_EQ(changeOf(onA.adds, c)->incoming["parent_id"], "p");
  const MergePlan onB = mergeTransfer(transferOf(a), localStateOf(b));
  ASSERT_EQ(onB.reparents.size(), 1u);
  EXPECT_EQ(onB.reparents[0].newParentId, localId(p));
  // With no surviving ancestor in either copy it goes under its sheet's root.
  Replica lone{kB, vectorOf(3, 1), {rootNode, {c, x, QStringLiteral("C"), {kB, 1}}}, {}, {}};
  Replica deleter{kA, vectorOf(4, 0), {rootNode}, {tombstoneOf(x, {kA, 4}, 2000)}, {}};
  EXPECT_EQ(changeOf(mergeTransfer(transferOf(lone), localStateOf(deleter)).adds, c)->incoming["parent_id"], "root");
}

TEST(MergePlan, MovesClosingALoopPutItsLeastOriginUnderTheRootOnBoth) {
  const QString root = QStringLiteral("root"), n1 = QStringLiteral("n1"), n2 = QStringLiteral("n2");
  const Node rootNode{root, std::nullopt, QStringLiteral("Root"), {kA, 1}};
  // A moved n1 under n2; B, concurrently, n2 under n1.
  Replica a{kA, vectorOf(4, 0),
            {rootNode, {n1, n2, QStringLiteral("1"), {kA, 4}}, {n2, root, QStringLiteral("2"), {kA, 3}}}, {}, {}};
  Replica b{kB, vectorOf(3, 1),
            {rootNode, {n1, root, QStringLiteral("1"), {kA, 2}}, {n2, n1, QStringLiteral("2"), {kB, 1}}}, {}, {}};
  for (const MergePlan& plan :
       {mergeTransfer(transferOf(b), localStateOf(a)), mergeTransfer(transferOf(a), localStateOf(b))}) {
    // Both sides must cut the same link without a further exchange. Choosing the least origin id,
    // n1 before n2, gives them the same answer.
    ASSERT_EQ(plan.loopBreaks.size(), 1u);
    EXPECT_EQ(plan.loopBreaks[0].originId, n1);
    EXPECT_EQ(plan.loopBreaks[0].rootOriginId, root);
  }
}

TEST(MergePlan, NodesArePlannedParentsFirst) {
  // c and p name each other as parent. The climb from c reaches p and stops on meeting c again, so
  // p is planned first, then c; q and d follow in the order of the file.
  Replica a{kA, vectorOf(3, 0),
            {{QStringLiteral("c"), QStringLiteral("p"), QStringLiteral("C"), {kA, 3}},
             {QStringLiteral("p"), QStringLiteral("c"), QStringLiteral("P"), {kA, 2}},  // a loop stops the climb
             {QStringLiteral("q"), std::nullopt, QStringLiteral("Q"), {kA, 1}},
             {QStringLiteral("d"), QStringLiteral("q"), QStringLiteral("D"), {kA, 1}}},
            {}, {}};
  LocalShareState none;
  const MergePlan plan = mergeTransfer(transferOf(a), none);
  EXPECT_TRUE(plan.isNewMap);
  QStringList order;
  for (const RowChange& change : plan.adds)
    if (change.table == "nodes") order.append(change.originId);
  EXPECT_EQ(order, (QStringList{"p", "c", "q", "d"}));
  EXPECT_TRUE(plan.needsNoReview());
}

TEST(MergePlan, AHorizonPastTheLastSyncRefusesAndOneNeverSyncedWarnsOnce) {
  Replica a{kA, vectorOf(2, 0), {{QStringLiteral("n1"), std::nullopt, QStringLiteral("x"), {kA, 2}}}, {}, {}};
  ShareTransfer transfer = transferOf(a);
  // The check is strict: a last sync at 2999 lies before the horizon and is refused, one at
  // exactly 3000 passes.
  transfer.tombstoneHorizon = QDateTime::fromSecsSinceEpoch(3000, Qt::UTC);
  LocalShareState state = localStateOf({kB, vectorOf(1, 4), {}, {}, {}});
  struct Case {
    std::optional<qint64> lastSynced;
    bool refused;
    qsizetype warnings;
  };
  for (const Case& c : {Case{2999, true, 0}, Case{3000, false, 0}, Case{std::nullopt, false, 1}}) {
    SCOPED_TRACE(c.lastSynced.value_or(-1));
    state.lastSyncedWithSender.reset();
    if (c.lastSynced) state.lastSyncedWithSender = QDateTime::fromSecsSinceEpoch(*c.lastSynced, Qt::UTC);
    const MergePlan plan = mergeTransfer(transfer, state);
    EXPECT_EQ(plan.refusal.has_value(), c.refused);
    EXPECT_EQ(plan.warnings.size(), c.warnings);
    if (c.refused) {
      EXPECT_TRUE(plan.adds.empty());
      // A refused merge leaves the vector alone; raising it would mark changes as seen that were
      // never taken. It isn't reported as nothing to do either, so a refusal can't pass for a file
      // already applied.
      EXPECT_EQ(plan.mergedVector, state.localVector);
      EXPECT_FALSE(plan.isNothingToDo());
    } else {
      EXPECT_EQ(plan.adds.size(), 1u);
      EXPECT_EQ(plan.mergedVector, vectorOf(2, 4));
    }
  }
  state.lastSyncedWithSender.reset();
  // The warning shows the horizon in local time with milliseconds; converting it the same way here
  // keeps the test independent of the machine's time zone.
  EXPECT_TRUE(mergeTransfer(transfer, state).warnings[0].contains(
      transfer.tombstoneHorizon->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))));
}

} // namespace
} // namespace corvane
