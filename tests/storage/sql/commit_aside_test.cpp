#include "storage/sql/connection.h"
#include "storage/sql/database_error.h"
#include "support/temp_database.h"

#include <sqlcipher/sqlite3.h>

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <chrono>
#include <thread>

namespace corvane::sql {
namespace {

class CommitAsideTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db = temp.open();
    db->execute(QStringLiteral("CREATE TABLE t (a INTEGER PRIMARY KEY)"));
    reports = db->notifier().subscribe({QStringLiteral("t")}, [this] { ++reported; });
  }
  void TearDown() override { sqlite3_commit_hook(db->handle(), nullptr, nullptr); }
  qint64 count(Connection& connection) {
    return std::get<qint64>(connection.selectRows(QStringLiteral("SELECT COUNT(*) AS n FROM t"))[0]["n"]);
  }
  void insert(qint64 a) { db->write(QStringLiteral("INSERT INTO t VALUES (?)"), {a}, {QStringLiteral("t"), ChangeKind::insert}); }
  // The engine calls `hook` on the thread that commits, before the commit's pages are written; a
  // hook returning true turns the commit into a rollback.
  template <class F>
  void onCommit(F& hook) {
    sqlite3_commit_hook(db->handle(), [](void* context) { return int((*static_cast<F*>(context))()); }, &hook);
  }

  test::TempDatabase temp;
  std::unique_ptr<Connection> db;
  TableChangeNotifier::Subscription reports;
  int reported = 0;
};

// The changes are reported and readable before the commit, the work alongside runs while the
// engine commits on another thread (the commit here waits until it has started), a statement from
// that work waits for the commit, and what was written is in the file for another connection.
TEST_F(CommitAsideTest, WorkHereRunsWhileTheEngineCommitsElsewhereAndWhatWasWrittenStays) {
  std::atomic<bool> alongsideStarted = false;
  bool sawAlongside = false;
  std::optional<bool> committedHere; // the first commit's; the work alongside commits one more
  const Qt::HANDLE here = QThread::currentThreadId();
  auto hook = [&] {
    if (committedHere) return false;
    committedHere = QThread::currentThreadId() == here;
    for (int waited = 0; waited < 5000 && !alongsideStarted; ++waited) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    sawAlongside = alongsideStarted;
    return false;
  };
  onCommit(hook);
  db->begin();
  insert(1);
  std::optional<qint64> readBeforeCommit;
  std::optional<qint64> readAlongside;
  int reportedWhenAnnounced = 0;
  db->commitAside(
      [&] {
        reportedWhenAnnounced = reported;
        readBeforeCommit = count(*db);
        EXPECT_TRUE(db->isInTransaction());
      },
      [&] {
        alongsideStarted = true;
        EXPECT_FALSE(db->isInTransaction());
        // A transaction of its own, not a savepoint inside the one committing.
        db->inTransaction([&] { insert(2); });
        readAlongside = count(*db);
      });
  EXPECT_EQ(committedHere, false);
  EXPECT_TRUE(sawAlongside);
  EXPECT_EQ(reportedWhenAnnounced, 1);
  EXPECT_EQ(readBeforeCommit, 1);
  EXPECT_EQ(readAlongside, 2);
  EXPECT_EQ(reported, 2);
  EXPECT_FALSE(db->holdsLock());
  EXPECT_EQ(count(*temp.open()), 2);
}

// A commit that fails aside leaves nothing of the transaction, tells the listeners again (what they
// read after the first report is gone) and throws the engine's error; the connection goes on.
TEST_F(CommitAsideTest, ACommitThatFailsAsideLeavesNothingReportsAgainAndThrows) {
  auto refuse = [] { return true; };
  onCommit(refuse);
  db->begin();
  insert(1);
  bool alongsideRan = false;
  try {
    db->commitAside([] {}, [&] { alongsideRan = true; });
    ADD_FAILURE() << "the commit did not fail";
  } catch (const DatabaseError& error) {
    EXPECT_EQ(error.extendedCode(), SQLITE_CONSTRAINT_COMMITHOOK);
  }
  EXPECT_TRUE(alongsideRan);
  EXPECT_EQ(reported, 2);
  EXPECT_FALSE(db->isInTransaction());
  EXPECT_FALSE(db->holdsLock());
  EXPECT_EQ(count(*db), 0);
  sqlite3_commit_hook(db->handle(), nullptr, nullptr);
  db->inTransaction([&] { insert(3); });
  EXPECT_EQ(count(*temp.open()), 1);
}

// Inside another transaction there is nothing to commit yet: the level is released and both
// callbacks run in turn, the changes still held for the outer commit.
TEST_F(CommitAsideTest, NestedInAnotherTransactionItReleasesItsLevelAndRunsBothInTurn) {
  QStringList order;
  db->inTransaction([&] {
    db->begin();
    insert(1);
    db->commitAside([&] { order << "announced"; }, [&] { order << "alongside"; });
    EXPECT_TRUE(db->isInTransaction());
    EXPECT_EQ(reported, 0);
  });
  EXPECT_EQ(order, QStringList({"announced", "alongside"}));
  EXPECT_EQ(reported, 1);
  EXPECT_EQ(count(*temp.open()), 1);
}

} // namespace
} // namespace corvane::sql
