#include "commands_fixture.h"

#include "app/log/errors.h"
#include "model/commands/database_work_queue.h"
#include "storage/sql/connection.h"
#include "storage/store/session/log_checkpoints.h"
#include "support/wait_until.h"

#include <QRegularExpression>
#include <QThread>

#include <atomic>
#include <future>

namespace corvane::test {
namespace {

using Outcome = DatabaseWorkQueue::Outcome;

class DatabaseWorkQueueTest : public CommandsFixture {
 protected:
  QString textOf(const QString& id) {
    return std::get<QString>(value("SELECT node_text FROM nodes WHERE id = ?", {id}));
  }
  // A background job setting the node's text, noting where it ran and how it ended.
  void renameInBackground(const QString& id, const QString& text) {
    queue.enqueueInBackground(
        [this, id, text]() -> DatabaseWorkQueue::BackgroundWork {
          journal << "turn " + text;
          return [this, id, text](sql::Connection& connection) {
            if (QThread::currentThread() == mainThread || &connection == &db()) ++ranOnThisThread;
            connection.execute("UPDATE nodes SET node_text = ? WHERE id = ?", {text, id});
          };
        },
        noting(text));
  }
  DatabaseWorkQueue::Settled noting(const QString& name) {
    return [this, name](Outcome outcome, std::exception_ptr) {
      static const char* names[] = {"done", "failed", "dropped"};
      journal << name + " " + names[int(outcome)];
    };
  }
  // A job logging about `pages` pages (a row a page).
  void writePages(int pages) {
    queue.enqueue([this, pages] {
      db().execute("CREATE TABLE IF NOT EXISTS bulk (value BLOB)");
      db().execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                   "INSERT INTO bulk SELECT randomblob(3000) FROM n",
                   {qint64(pages)});
    });
  }
  bool settledAll(int count) {
    return waitUntil([&] { return journal.filter(QRegularExpression(" (done|failed|dropped)$")).size() == count; });
  }

  QThread* mainThread = QThread::currentThread();
  std::atomic<int> ranOnThisThread = 0;
  DatabaseWorkQueue& queue = histories.queue(QStringLiteral("m"));
  QStringList journal;
};

TEST_F(DatabaseWorkQueueTest, BackgroundJobsWriteOffThisThreadInOrderAndSettleHereLater) {
  renameInBackground("a", "one");
  renameInBackground("a", "two");
  renameInBackground("b", "three");
  // Skipped when its turn comes: it settles done and writes nothing.
  queue.enqueueInBackground([] { return DatabaseWorkQueue::BackgroundWork{}; }, noting("skipped"));
  // This thread went on: the first job's turn came, nothing settled yet.
  EXPECT_EQ(journal, QStringList({"turn one"}));

  ASSERT_TRUE(settledAll(4));
  EXPECT_EQ(journal, QStringList({"turn one", "one done", "turn two", "two done", "turn three", "three done",
                                  "skipped done"}));
  EXPECT_EQ(textOf("a"), "two");
  EXPECT_EQ(textOf("b"), "three");
  EXPECT_EQ(ranOnThisThread, 0);
}

TEST_F(DatabaseWorkQueueTest, APlainJobWaitsForTheBackgroundJobsBeforeItAndStillRunsBeforeEnqueueReturns) {
  renameInBackground("a", "one");
  renameInBackground("a", "two");
  EXPECT_TRUE(queue.isIdle());
  QString seen;
  queue.enqueue([&] { seen = textOf("a"); }, noting("plain"));
  EXPECT_EQ(seen, "two");
  EXPECT_EQ(journal, QStringList({"turn one", "one done", "turn two", "two done", "plain done"}));

  // The ends the background jobs announce afterwards settle nothing twice.
  renameInBackground("b", "three");
  ASSERT_TRUE(settledAll(4));
  waitUntil([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_EQ(journal.size(), 7);
  EXPECT_EQ(textOf("b"), "three");
}

TEST_F(DatabaseWorkQueueTest, AFailedBackgroundJobRollsBackWholeAndDropsTheJobsBehindIt) {
  queue.enqueueInBackground(
      [] {
        return [](sql::Connection& connection) {
          connection.execute("UPDATE nodes SET node_text = 'half' WHERE id = 'a'");
          throw StateError(QStringLiteral("injected failure"));
        };
      },
      noting("failing"));
  renameInBackground("b", "behind");
  ASSERT_TRUE(settledAll(2));
  EXPECT_EQ(journal, QStringList({"failing failed", "behind dropped"}));
  EXPECT_EQ(textOf("a"), "Text of a");
  EXPECT_EQ(textOf("b"), "Text of b");

  // The queue goes on with what comes after the failure.
  renameInBackground("b", "after");
  ASSERT_TRUE(settledAll(3));
  EXPECT_EQ(textOf("b"), "after");
}

// Inside a transaction of this thread the background write could not finish while this thread
// waited for it: the plain job queues behind it instead and runs once it ended.
TEST_F(DatabaseWorkQueueTest, FromInsideATransactionAPlainJobQueuesBehindTheBackgroundJob) {
  db().inTransaction([&] {
    EXPECT_EQ(textOf("a"), "Text of a");
    renameInBackground("a", "one");
    EXPECT_FALSE(queue.isIdle());
    queue.enqueue([&] { journal << "plain saw " + textOf("a"); }, noting("plain"));
    EXPECT_EQ(journal, QStringList({"turn one"}));
  });
  ASSERT_TRUE(settledAll(2));
  EXPECT_EQ(journal, QStringList({"turn one", "one done", "plain saw one", "plain done"}));
}

// A transaction of this thread that reads and then writes, begun while a background write holds
// the file's write lock, waits for that write instead of failing as "database is locked".
TEST_F(DatabaseWorkQueueTest, ATransactionHereThatReadsThenWritesWaitsForTheBackgroundWrite) {
  std::atomic<bool> written = false;
  queue.enqueueInBackground(
      [&written] {
        return [&written](sql::Connection& connection) {
          connection.execute("UPDATE nodes SET node_text = 'one' WHERE id = 'a'");
          written = true;
          QThread::msleep(200);  // the commit, on a slow disk
        };
      },
      noting("background"));
  while (!written) QThread::msleep(1);
  db().inTransaction([&] {
    journal << "saw " + textOf("a");
    db().execute("UPDATE nodes SET node_text = 'two' WHERE id = 'b'");
  });
  ASSERT_TRUE(settledAll(1));
  EXPECT_EQ(journal, QStringList({"saw one", "background done"}));
  EXPECT_EQ(textOf("b"), "two");
}

TEST_F(DatabaseWorkQueueTest, ClosingTheDatabaseLetsTheWriteUnderWayEndWholeFirst) {
  renameInBackground("a", "one");
  instance.invalidate();
  EXPECT_EQ(textOf("a"), "one");  // read through the connection opened anew
  ASSERT_TRUE(settledAll(1));
  EXPECT_EQ(journal, QStringList({"turn one", "one done"}));

  // The background connection opens again for the next job.
  renameInBackground("a", "two");
  ASSERT_TRUE(settledAll(2));
  EXPECT_EQ(textOf("a"), "two");
}

TEST_F(DatabaseWorkQueueTest, ABackgroundJobOfALockedSessionFailsWithoutWriting) {
  instance.invalidate();
  keys.forget();
  renameInBackground("a", "one");
  EXPECT_EQ(journal, QStringList({"turn one", "one failed"}));
}

// The log's length in pages, as the passive checkpoint the pragma runs reports it.
qint64 logPages(sql::Connection& db) {
  return std::get<qint64>(*std::next(db.selectRows("PRAGMA wal_checkpoint(PASSIVE)").first().constBegin()));
}

TEST_F(DatabaseWorkQueueTest, AJobThatLeftALongLogHasItWrittenIntoTheFileOnAnotherThread) {
  writePages(kCheckpointAfterLogPages + 200);
  instance.finishLogCheckpoint();
  // Written into the file whole, the log starts over with the next job's transaction.
  writePages(1);
  EXPECT_LT(logPages(db()), 20);
}

// Edits in quick succession each begin before the last checkpoint ended, and a reader can keep
// the log from starting over too: until it does, a checkpoint starts once per threshold of pages
// logged since the last one, not after every job.
TEST_F(DatabaseWorkQueueTest, ALogKeptFromStartingOverIsCheckpointedOncePerThresholdOfPagesLogged) {
  std::promise<void> reading;
  std::promise<void> release;
  QFuture<std::exception_ptr> reader = instance.readInBackground([&](sql::Connection& connection) {
    connection.execute("BEGIN");
    connection.selectRows("SELECT count(*) FROM nodes");
    reading.set_value();
    release.get_future().wait();
    connection.execute("COMMIT");
  });
  reading.get_future().wait();
  writePages(kCheckpointAfterLogPages + 200);
  instance.finishLogCheckpoint();
  EXPECT_EQ(instance.checkpointsStarted(), 1);
  for (int i = 0; i < 5; ++i) writePages(1);
  instance.finishLogCheckpoint();
  EXPECT_EQ(instance.checkpointsStarted(), 1);
  writePages(kCheckpointAfterLogPages);
  EXPECT_EQ(instance.checkpointsStarted(), 2);
  release.set_value();
  reader.waitForFinished();
  instance.finishLogCheckpoint();
}

} // namespace
} // namespace corvane::test
