/*
 * Checks which table changes a connection reports to its listeners, and when. Writes made with a
 * table and a kind are reported once they have changed rows, inside a transaction only after the
 * commit, and pass the widen rule on the way. Watched queries and subscriptions depend on these
 * reports and stop hearing them when they are destroyed or replaced.
 */
#include "storage/sql/batch.h"
#include "storage/sql/watched_query.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace corvane::sql {
namespace {

class TableChangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db = temp.open();
    db->execute(QStringLiteral("CREATE TABLE a (x INTEGER)"));
    db->execute(QStringLiteral("CREATE TABLE b (x INTEGER)"));
    // No table list is given, so this listener gets each report whole, as the set of changes it
    // carries.
    subscription = db->notifier().subscribe([this](const TableChanges& changes) { reports.push_back(changes); });
  }
  // The kind and table are stated by the caller beside the SQL, so they have to match what the
  // statement does.
  void write(const char* sql, ChangeKind kind, const char* table = "a") {
    db->write(QString::fromLatin1(sql), {}, {QString::fromLatin1(table), kind});
  }

  test::TempDatabase temp;
  std::unique_ptr<Connection> db;
  QList<TableChanges> reports;
  // Declared last and so destroyed first, before the list its callback appends to and the
  // connection it listens on.
  TableChangeNotifier::Subscription subscription;
};

TEST_F(TableChangeTest, WritesReportWhatTheyChanged) {
  write("INSERT INTO a VALUES (1)", ChangeKind::insert);
  write("UPDATE a SET x = 2 WHERE x = 99", ChangeKind::update);  // no row: no report
  write("DELETE FROM a WHERE x = 99", ChangeKind::delete_);      // no row: no report
  write("UPDATE a SET x = 2", ChangeKind::update);
  db->execute(QStringLiteral("DELETE FROM a"));  // raw statements report nothing
  const QList<TableChanges> expected = {{{"a", ChangeKind::insert}}, {{"a", ChangeKind::update}}};
  EXPECT_EQ(reports, expected);
}

TEST_F(TableChangeTest, ATransactionReportsOnceWhenItCommitsAndNothingWhenItFails) {
  db->inTransaction([&] {
    write("INSERT INTO a VALUES (1)", ChangeKind::insert);
    write("INSERT INTO b VALUES (1)", ChangeKind::insert, "b");
    EXPECT_TRUE(reports.isEmpty());
  });
  ASSERT_EQ(reports.size(), 1);
  // Two writes, one report: their changes are merged into a single set.
  EXPECT_EQ(reports[0], (TableChanges{{"a", ChangeKind::insert}, {"b", ChangeKind::insert}}));

  reports.clear();
  // The insert succeeds, but its change is dropped along with the transaction when the body
  // throws.
  EXPECT_THROW(db->inTransaction([&] {
    write("INSERT INTO a VALUES (2)", ChangeKind::insert);
    throw std::runtime_error("stop");
  }),
               std::runtime_error);
  EXPECT_TRUE(reports.isEmpty());
}

TEST_F(TableChangeTest, TheWidenRuleSeesEveryReport) {
  db->notifier().setWiden([](const TableChanges& changes) {
    TableChanges widened = changes;
    for (const auto& change : changes)
      if (change.table == "a" && change.kind == ChangeKind::delete_) widened.insert({"b", ChangeKind::delete_});
    // What is returned here replaces the original set for the listeners.
    return widened;
  });
  write("INSERT INTO a VALUES (1)", ChangeKind::insert);
  write("DELETE FROM a", ChangeKind::delete_);
  ASSERT_EQ(reports.size(), 2);
  // Nothing was deleted from `b`; the entry comes from the rule alone. The insert before it was
  // reported as well, which makes two.
  EXPECT_EQ(reports[1], (TableChanges{{"a", ChangeKind::delete_}, {"b", ChangeKind::delete_}}));
}

TEST_F(TableChangeTest, AWatchedQueryRunsAgainOnlyForItsTables) {
  QList<qint64> seen;
  {
    // The scope ends the query's life before the last insert; `seen` stays outside so that it can
    // be checked afterwards.
    WatchedQuery<qint64> query(
        *db, {QStringLiteral("a")},
        [](Connection& c) { return std::get<qint64>(c.selectRows(QStringLiteral("SELECT COUNT(*) AS n FROM a"))[0]["n"]); },
        [&](const qint64& n) { seen.push_back(n); });
    write("INSERT INTO a VALUES (1)", ChangeKind::insert);
    write("INSERT INTO b VALUES (1)", ChangeKind::insert, "b");
    Batch batch;
    batch.add(QStringLiteral("INSERT INTO a VALUES (2)"), {}, {QStringLiteral("a"), ChangeKind::insert});
    batch.add(QStringLiteral("INSERT INTO a VALUES (3)"), {}, {QStringLiteral("a"), ChangeKind::insert});
    batch.run(*db);
  }
  write("INSERT INTO a VALUES (4)", ChangeKind::insert);  // after the query is gone
  // 0 comes from the run at construction and 1 from the first insert. The insert into `b` adds no
  // run, the batch's two inserts cause a single one that counts 3, and the insert of 4 finds no
  // query left.
  EXPECT_EQ(seen, (QList<qint64>{0, 1, 3}));
}

TEST_F(TableChangeTest, ReplacingASubscriptionEndsTheOldOne) {
  int first = 0, second = 0;
  TableChangeNotifier::Subscription watch = db->notifier().subscribe({QStringLiteral("a")}, [&] { ++first; });
  // Assigning drops the subscription held so far, so the write below reaches only the second
  // callback.
  watch = db->notifier().subscribe({QStringLiteral("a")}, [&] { ++second; });
  write("INSERT INTO a VALUES (1)", ChangeKind::insert);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

} // namespace
} // namespace corvane::sql
