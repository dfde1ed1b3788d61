/*
 * Checks how a reported table change is widened to the tables that a cascading delete also
 * empties. The first test calls applyCascadeRules on sets of changes and compares whole sets, so
 * an extra table fails as surely as a missing one. The second installs the same function in a
 * migrated database's notifier and counts the calls its subscribers get.
 */
#include "storage/schema/cascade_rules.h"
#include "storage/schema/schema_inspection.h"
#include "storage/schema/schema_upgrade.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

namespace corvane::schema {
namespace {

using sql::ChangeKind;
using sql::TableChange;
using sql::TableChanges;

TableChanges deletes(const QStringList& tables) {
  TableChanges changes;
  for (const auto& t : tables) changes.insert({t, ChangeKind::delete_});
  return changes;
}

TEST(CascadeRules, WidenDeletesAlongTheDeclaredReferences) {
  struct Case {
    const char* name;
    TableChanges given;
    TableChanges expected;
  };
  // This change has no kind, as when a raw write names just its table. It may have been a delete,
  // so the tables below sheets are expected as deletes, while the entry itself stays without a
  // kind.
  const TableChange anySheets{QStringLiteral("sheets"), std::nullopt};
  const std::vector<Case> cases = {
      {"map delete", deletes({"maps"}),
       deletes({"maps", "sheets", "nodes", "edges", "named_styles", "boundaries", "ai_contributions",
                "node_chat_messages", "map_chat_messages", "deletions", "sync_peers", "map_version_vectors",
                "map_view_states"})},
      {"node delete", deletes({"nodes"}), deletes({"nodes", "node_chat_messages"})},
      {"map update", {{"maps", ChangeKind::update}}, {{"maps", ChangeKind::update}}},
      {"sheet insert", {{"sheets", ChangeKind::insert}}, {{"sheets", ChangeKind::insert}}},
      {"raw write naming sheets", {anySheets},
       deletes({"nodes", "edges", "boundaries", "node_chat_messages"}) + TableChanges{anySheets}},
      {"analysis runs", deletes({"analysis_runs"}), deletes({"analysis_runs"})},
      {"credentials", deletes({"provider_credentials"}), deletes({"provider_credentials"})},
  };
  // Updates and inserts come back unchanged, since only a delete can cascade.
  for (const auto& c : cases) EXPECT_EQ(applyCascadeRules(c.given), c.expected) << c.name;
}

TEST(CascadeRules, AWatcherOfNodesHearsOfADeletedMap) {
  test::TempDatabase temp;
  auto db = temp.open();
  sql::migrate(*db, kSchemaVersion, appSchemaStrategy({}));
  // Without this, a delete on maps would be reported for maps alone and the nodes subscriber would
  // stay silent.
  db->notifier().setWiden(applyCascadeRules);
  int nodeRuns = 0, credentialRuns = 0;
  auto nodes = db->notifier().subscribe({QStringLiteral("nodes")}, [&] { ++nodeRuns; });
  auto credentials = db->notifier().subscribe({QStringLiteral("provider_credentials")}, [&] { ++credentialRuns; });
  db->execute("INSERT INTO maps (id, title, source_format, created_at, modified_at) VALUES ('m', 't', 'native', 1, 1)");
  db->write("DELETE FROM maps WHERE id = 'none'", {}, {QStringLiteral("maps"), ChangeKind::delete_});
  EXPECT_EQ(nodeRuns, 0) << "a delete that removed nothing reports nothing";
  // One row is removed, so the maps delete is reported and widened to include nodes. The
  // credentials counter stays at 0 because provider_credentials is not among the tables a map
  // delete reaches.
  db->write("DELETE FROM maps WHERE id = 'm'", {}, {QStringLiteral("maps"), ChangeKind::delete_});
  EXPECT_EQ(nodeRuns, 1);
  EXPECT_EQ(credentialRuns, 0);
}

} // namespace
} // namespace corvane::schema
