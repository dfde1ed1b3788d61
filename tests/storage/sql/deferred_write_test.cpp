#include "storage/sql/connection.h"
#include "storage/sql/database_error.h"
#include "support/temp_database.h"

#include <sqlcipher/sqlite3.h>

#include <gtest/gtest.h>

#include <QThread>

#include <mutex>

namespace corvane::sql {
namespace {

// Two tables, `u` counting in `seen` what `t` held when each of its rows went in (a trigger, so
// that a statement on `u` alone reads `t`), and a record of each statement the engine starts,
// with whether it started on this thread.
class DeferredWriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db = temp.open();
    db->execute(QStringLiteral("CREATE TABLE t (a INTEGER PRIMARY KEY)"));
    db->execute(QStringLiteral("CREATE TABLE u (a INTEGER PRIMARY KEY, seen INTEGER)"));
    db->execute(QStringLiteral("CREATE TABLE v (a INTEGER PRIMARY KEY)"));
    reports = db->notifier().subscribe({QStringLiteral("v")}, [this] { ++reported; });
    db->setStatementObserver([this](const QString& sql) {
      const std::lock_guard lock(guard);
      started << sql;
      startedHere << (QThread::currentThreadId() == here);
    });
  }
  void TearDown() override { db->setStatementObserver(nullptr); }

  qint64 count(Connection& connection, const QString& table) {
    return std::get<qint64>(connection.selectRows(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table)[0]["n"]);
  }
  void defer(qint64 a) { db->executeDeferred(QStringLiteral("INSERT INTO t VALUES (?)"), {a}); }
  // The statements started so far that name `text`, in order.
  QStringList startedWith(const QString& text) {
    const std::lock_guard lock(guard);
    return started.filter(text);
  }
  // Whether the last insert into `t` started on this thread.
  bool deferredRanHere() {
    const std::lock_guard lock(guard);
    const qsizetype at = started.lastIndexOf(QStringLiteral("INSERT INTO t VALUES (?)"));
    return at >= 0 && startedHere[at];
  }

  test::TempDatabase temp;
  std::unique_ptr<Connection> db;
  TableChangeNotifier::Subscription reports;
  int reported = 0;
  const Qt::HANDLE here = QThread::currentThreadId();
  std::mutex guard;
  QStringList started;
  QList<bool> startedHere;
};

// Statements on other tables run before the deferred write; the first that touches its table,
// directly or through a trigger made after the statement was first prepared, runs it first.
TEST_F(DeferredWriteTest, RunsBeforeTheFirstStatementThatTouchesItsTableAndNoEarlier) {
  db->execute(QStringLiteral("INSERT INTO u (a) VALUES (?)"), {qint64(1)});
  db->execute(QStringLiteral("CREATE TRIGGER u_sees_t AFTER INSERT ON u BEGIN UPDATE u SET seen = (SELECT COUNT(*) "
                             "FROM t) WHERE a = new.a; END"));
  const struct {
    const char* name;
    std::function<qint64()> touchesT;
  } cases[] = {
      {"a read of its table", [&] { return count(*db, QStringLiteral("t")); }},
      {"a trigger reading its table",
       [&] {
         db->execute(QStringLiteral("INSERT INTO u (a) VALUES (?)"), {qint64(2)});
         return std::get<qint64>(db->selectRows(QStringLiteral("SELECT seen FROM u WHERE a = 2"))[0]["seen"]);
       }},
      {"the raw handle",
       [&] {
         sqlite3_stmt* raw = nullptr;
         sqlite3_prepare_v2(db->handle(), "SELECT COUNT(*) FROM t", -1, &raw, nullptr);
         sqlite3_step(raw);
         const qint64 n = sqlite3_column_int64(raw, 0);
         sqlite3_finalize(raw);
         return n;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    db->execute(QStringLiteral("DELETE FROM t"));
    db->execute(QStringLiteral("DELETE FROM u WHERE a = 2"));
    db->begin();
    defer(1);
    db->execute(QStringLiteral("INSERT INTO v VALUES (?)"), {qint64(1)});
    EXPECT_EQ(count(*db, QStringLiteral("v")), 1);
    EXPECT_EQ(startedWith(QStringLiteral("INSERT INTO t")).size(), 0) << "ran before a statement on another table";
    EXPECT_EQ(c.touchesT(), 1);
    db->execute(QStringLiteral("DELETE FROM v"));
    db->commit();
    EXPECT_EQ(startedWith(QStringLiteral("INSERT INTO t")).size(), 1);
    EXPECT_EQ(count(*temp.open(), QStringLiteral("t")), 1);
    const std::lock_guard lock(guard);
    started.clear();
    startedHere.clear();
  }
}

// A write deferred in a savepoint that is released belongs to the level around it; one whose
// level rolls back never runs, and its statement is free for the next write.
TEST_F(DeferredWriteTest, FollowsTheLevelItWasDeferredAt) {
  db->begin();
  db->begin();
  defer(1);
  db->commit();
  db->begin();
  defer(2);
  db->rollback();
  db->commit();
  EXPECT_EQ(count(*temp.open(), QStringLiteral("t")), 1);

  db->inTransaction([&] {
    db->begin();
    defer(3);
    db->commit();
    db->execute(QStringLiteral("INSERT INTO v VALUES (?)"), {qint64(1)});
  });
  db->begin();
  defer(4);
  db->rollback();
  defer(5); // outside a transaction: at once
  EXPECT_EQ(count(*temp.open(), QStringLiteral("t")), 3);
  EXPECT_EQ(startedWith(QStringLiteral("INSERT INTO t")).size(), 3);

  // Deferred before a savepoint that then reads its table and rolls back: it stays, as a write
  // run at once would.
  db->begin();
  defer(6);
  db->begin();
  EXPECT_EQ(count(*db, QStringLiteral("t")), 4);
  db->rollback();
  db->commit();
  EXPECT_EQ(count(*temp.open(), QStringLiteral("t")), 4);
}

// Committed aside, the write runs on the commit's thread after the work before the commit, which
// reads other tables here, and before the commit; what it wrote stays.
TEST_F(DeferredWriteTest, RunsOnTheCommitsThreadWhenTheTransactionCommitsAside) {
  db->begin();
  defer(1);
  db->execute(QStringLiteral("INSERT INTO v VALUES (?)"), {qint64(1)});
  std::optional<qint64> readBeforeCommit;
  db->commitAside([&] { readBeforeCommit = count(*db, QStringLiteral("v")); }, [] {});
  EXPECT_EQ(readBeforeCommit, 1);
  EXPECT_FALSE(deferredRanHere());
  EXPECT_EQ(startedWith(QStringLiteral("INSERT INTO t")).size(), 1);
  EXPECT_EQ(count(*temp.open(), QStringLiteral("t")), 1);
  EXPECT_EQ(count(*temp.open(), QStringLiteral("v")), 1);
  EXPECT_FALSE(db->holdsLock());
}

// A deferred write that fails, on the commit's thread or here, fails its transaction: nothing of
// it stays, the listeners hear again when it was committing aside, the engine's error is thrown and
// the connection goes on.
TEST_F(DeferredWriteTest, AWriteThatFailsLeavesNothingOfItsTransaction) {
  db->execute(QStringLiteral("INSERT INTO t VALUES (?)"), {qint64(1)});
  const auto expectConstraint = [](const std::function<void()>& run) {
    try {
      run();
      ADD_FAILURE() << "the write did not fail";
    } catch (const DatabaseError& error) {
      EXPECT_EQ(error.extendedCode(), SQLITE_CONSTRAINT_PRIMARYKEY);
    }
  };
  db->begin();
  db->write(QStringLiteral("INSERT INTO v VALUES (?)"), {qint64(1)}, {QStringLiteral("v"), ChangeKind::insert});
  defer(1);
  bool alongsideRan = false;
  expectConstraint([&] { db->commitAside([] {}, [&] { alongsideRan = true; }); });
  EXPECT_TRUE(alongsideRan);
  EXPECT_FALSE(deferredRanHere());
  EXPECT_EQ(reported, 2);
  EXPECT_FALSE(db->isInTransaction());
  EXPECT_FALSE(db->holdsLock());
  EXPECT_EQ(count(*db, QStringLiteral("v")), 0);

  expectConstraint([&] {
    db->inTransaction([&] {
      db->execute(QStringLiteral("INSERT INTO v VALUES (?)"), {qint64(2)});
      defer(1);
      count(*db, QStringLiteral("t"));
    });
  });
  EXPECT_FALSE(db->isInTransaction());
  db->inTransaction([&] { defer(2); });
  EXPECT_EQ(count(*temp.open(), QStringLiteral("t")), 2);
  EXPECT_EQ(count(*temp.open(), QStringLiteral("v")), 0);
}

} // namespace
} // namespace corvane::sql
