/*
 * Runs the view-state store, the debounced keeper on top of it and the AI contribution queries
 * against a temporary database. The store's time comes from a fixture field that the tests move by
 * hand, so several saves can fall in one second. Where a keeper or a watch reacts later, the tests
 * wait with QTest::qWait, which keeps the event loop running, before they look at the result.
 */
#include "support/temp_database.h"
#include "view/canvas/ai_contributions.h"
#include "view/canvas/map_view_state_store.h"
#include "view/canvas/saved_view_keeper.h"

#include "storage/schema/schema_upgrade.h"

#include <QTest>

#include <gtest/gtest.h>

namespace corvane {
namespace {

class ViewStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db = temp.open();
    schema::createSchema(*db);
    db->execute(
        "INSERT INTO maps (id, title, source_format, created_at, modified_at) VALUES ('m', 'Map', 'native', 1, 1)");
  }
  // Call only after a view of the sheet has been saved, because the first result row is read
  // directly.
  qint64 savedAt(const QString& sheet) {
    return std::get<qint64>(db->selectRows("SELECT saved_at FROM map_view_states WHERE map_id = 'm' AND sheet_id = ?",
                                           {sheet})[0]["saved_at"]);
  }
  void addContribution(const QString& id, const QString& node, qint64 addedAt) {
    // Unlike the execute in SetUp, this passes the changed table and the kind of change along with
    // the statement; the watches tested below must notice such a write.
    db->write(
        "INSERT INTO ai_contributions (id, node_id, map_id, contribution_type, model_name, added_at) "
        "VALUES (?, ?, 'm', 'note', 'model', ?)",
        {id, node, addedAt}, {QStringLiteral("ai_contributions"), sql::ChangeKind::insert});
  }

  // Declared before db, so the connection is destroyed first and the temporary database after it.
  test::TempDatabase temp;
  std::unique_ptr<sql::Connection> db;
  qint64 now = 1'700'000'000;
};

TEST_F(ViewStoreTest, SavesReadsAndKeepsTheLastViewedSheetNewest) {
  // The clock lambda reads the fixture's now at each call, so raising now later moves the store's
  // time too.
  SqlMapViewStateStore store(*db, [this] { return now; });
  EXPECT_FALSE(store.readSavedView("m", "A"));
  EXPECT_FALSE(store.lastViewedSheet("m"));
  store.saveViewRow("m", "A", {1.5, 10, -20});
  store.saveViewRow("m", "B", {0.5, 0, 0}); // the same second
  EXPECT_EQ(store.readSavedView("m", "A"), (SavedView{1.5, 10, -20}));
  // A was saved at now, so B gets now + 1 although the clock has not moved; equal times would not
  // tell which sheet was viewed last.
  EXPECT_GT(savedAt("B"), savedAt("A"));
  EXPECT_EQ(store.lastViewedSheet("m"), QString("B"));
  store.saveViewRow("m", "B", {2, 0, 0}); // B again keeps its time
  EXPECT_EQ(savedAt("B"), now + 1);
  now += 5;
  store.saveViewRow("m", "A", {1, 0, 0});
  EXPECT_EQ(store.lastViewedSheet("m"), QString("A"));
  // Four saves leave two rows, because saving a sheet again replaces its row.
  EXPECT_EQ(db->selectRows("SELECT COUNT(*) AS n FROM map_view_states")[0]["n"], sql::SqlValue(qint64(2)));
}

TEST_F(ViewStoreTest, TheKeeperWritesOnlyAfterTheFirstViewAndDebounces) {
  SqlMapViewStateStore store(*db, [this] { return now; });
  int asked = 0;
  SavedViewKeeper keeper(&store, "m", "A", [&]() -> std::optional<SavedView> {
    ++asked;
    return SavedView{2, 1, 1};
  });
  // Until enableSaving is called, a change of view leaves no save pending.
  keeper.viewChanged();
  EXPECT_FALSE(keeper.savePending());
  keeper.enableSaving();
  // Three changes within the delay end in a single save, so the view is asked for once and the
  // store still has no row right after the loop.
  for (int i = 0; i < 3; ++i) keeper.viewChanged();
  EXPECT_TRUE(keeper.savePending());
  EXPECT_FALSE(store.readSavedView("m", "A"));
  QTest::qWait(SavedViewKeeper::debounceMs + 200);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(store.readSavedView("m", "A"), (SavedView{2, 1, 1}));
  // A new keeper picks up the stored view when it is built; the empty callback will do here
  // because saving is not enabled on it.
  SavedViewKeeper again(&store, "m", "A", {});
  EXPECT_EQ(again.savedAtStart(), (SavedView{2, 1, 1}));
}

// A store that fails every call, for the canvas's "goes on anyway" paths.
class BrokenStore : public MapViewStateStore {
 public:
  std::optional<SavedView> readSavedView(const QString&, const QString&) override { throw std::runtime_error("read"); }
  void saveViewRow(const QString&, const QString&, const SavedView&) override { throw std::runtime_error("write"); }
  std::optional<QString> lastViewedSheet(const QString&) override { return std::nullopt; }
};

TEST(SavedViewKeeper, StoreFailuresAreSwallowed) {
  BrokenStore broken;
  SavedViewKeeper keeper(&broken, "m", "A", [] { return std::optional(SavedView{1, 0, 0}); });
  // The exception from readSavedView must not escape; a failed read counts as having no saved
  // view.
  EXPECT_FALSE(keeper.savedAtStart());
  keeper.enableSaving();
  QTest::qWait(SavedViewKeeper::debounceMs + 100);
  EXPECT_FALSE(keeper.savePending());
  SavedViewKeeper withoutStore(nullptr, "m", "A", {});
  withoutStore.enableSaving();
  EXPECT_FALSE(withoutStore.savePending());
}

TEST_F(ViewStoreTest, ContributionQueriesFollowTheTable) {
  addContribution("c1", "n1", 10);
  addContribution("c2", "n1", 20);
  addContribution("c3", "n2", 5);
  // n1 has two contributions but appears once, as the result is a set of nodes.
  EXPECT_EQ(aiContributionNodeIds(*db, "m"), (QSet<QString>{"n1", "n2"}));
  EXPECT_TRUE(aiContributionNodeIds(*db, "other").isEmpty());
  const auto rows = nodeContributions(*db, "m", "n1");
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].id, "c2"); // newest first

  // Each result is declared before the watch whose callback writes to it, so the watch is
  // destroyed first.
  QSet<QString> watched;
  int idsCalls = 0;
  auto idsWatch = watchAiContributionNodeIds(*db, "m", [&](const QSet<QString>& ids) {
    watched = ids;
    ++idsCalls;
  });
  QList<schema::DbAiContribution> nodeRows;
  auto nodeWatch = nodeContributionsWatch(*db, "m", "n3", [&](const auto& list) { nodeRows = list; });
  // The ids watch has already reported once by itself, before any row changes.
  EXPECT_EQ(idsCalls, 1);
  EXPECT_TRUE(nodeRows.isEmpty());
  addContribution("c4", "n3", 30);
  QTest::qWait(50);
  EXPECT_TRUE(watched.contains("n3"));
  ASSERT_EQ(nodeRows.size(), 1);
  EXPECT_EQ(nodeRows[0].contributionType, "note");
}

} // namespace
} // namespace corvane
