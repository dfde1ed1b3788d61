/*
 * Checks that transactions, nested transactions and batches either keep all of their writes or
 * none. Bodies are made to fail by a thrown exception or a duplicate primary key, and the rows
 * left in `t` show what was undone.
 */
#include "storage/sql/batch.h"
#include "storage/sql/connection.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace corvane::sql {
namespace {

class TransactionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db = temp.open();
    db->execute(QStringLiteral("CREATE TABLE t (a INTEGER PRIMARY KEY)"));
  }
  qint64 count() { return std::get<qint64>(db->selectRows(QStringLiteral("SELECT COUNT(*) AS n FROM t"))[0]["n"]); }
  void insert(qint64 a) { db->execute(QStringLiteral("INSERT INTO t VALUES (?)"), {a}); }

  test::TempDatabase temp;
  std::unique_ptr<Connection> db;
};

TEST_F(TransactionTest, ABodyThatThrowsLeavesNothingBehind) {
  EXPECT_THROW(db->inTransaction([&] {
    insert(1);
    insert(2);
    throw std::runtime_error("stop");
  }),
               std::runtime_error);
  EXPECT_EQ(count(), 0);
  EXPECT_FALSE(db->isInTransaction());
  // The connection is usable again after the failure, and inTransaction() hands back what its body
  // returns.
  EXPECT_EQ(db->inTransaction([&] {
    insert(3);
    return 7;
  }),
            7);
  EXPECT_EQ(count(), 1);
}

TEST_F(TransactionTest, AFailedSavepointUndoesOnlyItsOwnWrites) {
  db->inTransaction([&] {
    insert(1);
    // The exception is caught inside the outer body, so the outer transaction never sees it and
    // goes on to commit.
    EXPECT_THROW(db->inTransaction([&] {
      insert(2);
      insert(1);  // duplicate key: the engine refuses
    }),
                 std::exception);
    insert(3);
  });
  const auto rows = db->selectRows(QStringLiteral("SELECT a FROM t ORDER BY a"));
  ASSERT_EQ(rows.size(), 2);
  // Rows 1 and 3 remain: 2 went with the inner level, although its own insert had succeeded.
  EXPECT_EQ(rows[1]["a"], SqlValue(qint64(3)));
}

TEST_F(TransactionTest, ABatchHappensWholeOrNotAtAll) {
  Batch batch;
  batch.add(QStringLiteral("INSERT INTO t VALUES (?)"), {qint64(1)}, {QStringLiteral("t"), ChangeKind::insert});
  // The same key again: this insert fails, and the first one has to be undone with it.
  batch.add(QStringLiteral("INSERT INTO t VALUES (?)"), {qint64(1)}, {QStringLiteral("t"), ChangeKind::insert});
  EXPECT_THROW(batch.run(*db), std::exception);
  EXPECT_EQ(count(), 0);
}

} // namespace
} // namespace corvane::sql
