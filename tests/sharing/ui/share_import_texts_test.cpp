/*
 * Checks the texts a share import shows: the message and button label derived from a merge plan,
 * and the title chosen for the imported map. The first test builds plans from rows with empty
 * contents, so table names and list sizes are what can shape the wording. The second works on a
 * store holding one map and a transfer whose title is altered step by step, so its expectations
 * depend on their order.
 */
#include "map_store_fixture.h"
#include "sharing/ui/share_import_texts.h"
#include "storage/store/app_database.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

RowChange row(const char* table) { return RowChange{table, QStringLiteral("o"), ShareRow::object(), std::nullopt, false}; }

// Updates are made as nodes rows and deletions as edges rows, so callers pick tables for the adds
// alone. For example, plan({row("nodes")}, 2, 1) has one add, two updates and one deletion, which
// the texts report as 1 added, 3 changed.
MergePlan plan(std::vector<RowChange> adds, qsizetype updates = 0, qsizetype deletes = 0) {
  MergePlan plan;
  plan.adds = std::move(adds);
  for (qsizetype i = 0; i < updates; ++i) plan.updates.push_back(row("nodes"));
  for (qsizetype i = 0; i < deletes; ++i) plan.deletes.push_back(RowDeletion{"edges", "o", "l", ShareRow::object(), std::nullopt});
  return plan;
}

TEST(ShareImportTexts, MessagesCountNodesOrItemsAndLabelsCountRows) {
  struct Case {
    const char* what;
    MergePlan plan;
    const char* message;
    const char* label;
  };
  // Without updates or deletions the message counts nodes rows and speaks of items when no node
  // was added. Two nodes and a chat therefore read as 2 nodes, while the label counts all 3 rows.
  const std::vector<Case> cases{
      {"one node", plan({row("nodes")}), "Added 1 node to \u201CTrip\u201D.", "Import (1 added)"},
      {"two nodes and a chat", plan({row("nodes"), row("nodes"), row("node_chat_messages")}), "Added 2 nodes to \u201CTrip\u201D.",
       "Import (3 added)"},
      {"one chat row alone", plan({row("map_chat_messages")}), "Added 1 item to \u201CTrip\u201D.", "Import (1 added)"},
      {"chats only", plan({row("map_chat_messages"), row("node_chat_messages")}), "Added 2 items to \u201CTrip\u201D.",
       "Import (2 added)"},
      {"updates and deletions", plan({row("nodes")}, 2, 1), "Updated \u201CTrip\u201D \u2014 1 added, 3 changed.",
       "Import (1 added, 3 changed)"},
      {"a deletion alone", plan({}, 0, 1), "Updated \u201CTrip\u201D \u2014 0 added, 1 changed.", "Import (0 added, 1 changed)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(shareImportMessage(c.plan, QStringLiteral("Trip")), QString::fromUtf8(c.message));
    EXPECT_EQ(shareImportLabel(c.plan), QString::fromUtf8(c.label));
  }
}

class ShareImportTitleTest : public test::MapStoreFixture {};

TEST_F(ShareImportTitleTest, TheLocalMapNamesItElseTheFileElseAPlainPhrase) {
  store.insertMapDocument(test::threeSheetDocument(QStringLiteral("m1")));
  const QString local = store.getMapRow(QStringLiteral("m1"))->title;
  ShareTransfer transfer;
  transfer.tables.push_back({"maps", {{{"origin_id", "m"}, {"title", "Holiday"}}}});
  EXPECT_EQ(shareImportTitle(store, QStringLiteral("m1"), transfer), local);
  EXPECT_EQ(shareImportTitle(store, QStringLiteral("gone"), transfer), "Holiday");
  EXPECT_EQ(shareImportTitle(store, std::nullopt, transfer), "Holiday");
  // An empty title and, further down, a number in place of text both fall through to the fixed
  // phrase.
  transfer.tables[0].rows[0]["title"] = "";
  EXPECT_EQ(shareImportTitle(store, std::nullopt, transfer), "the shared map");
  transfer.tables[0].rows[0]["title"] = 7;
  EXPECT_EQ(shareImportTitle(store, std::nullopt, transfer), "the shared map");
  EXPECT_EQ(quotedTitle(QStringLiteral("A")), "\u201CA\u201D");
}

} // namespace
} // namespace corvane
