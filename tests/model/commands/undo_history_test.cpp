#include "commands_fixture.h"
#include "scripted_command.h"

#include "app/log/errors.h"
#include "model/commands/command_batch.h"
#include "model/commands/step_refusal.h"
#include "model/commands/toggle_collapse_command.h"

#include <sqlcipher/sqlite3.h>

namespace corvane::test {
namespace {

class UndoHistoryTest : public CommandsFixture {
 protected:
  QString title() { return std::get<QString>(value("SELECT title FROM maps WHERE id = 'm'")); }
  // A command that writes the map's title, so a rollback can be seen in the row.
  std::shared_ptr<ScriptedCommand> titling(const QString& label, const QString& newTitle,
                                           std::function<void()> after = {}) {
    const QString oldTitle = title();
    return scripted(
        label, journal,
        [this, newTitle, after] {
          db().execute("UPDATE maps SET title = ? WHERE id = 'm'", {newTitle});
          if (after) after();
        },
        [this, oldTitle] { db().execute("UPDATE maps SET title = ? WHERE id = 'm'", {oldTitle}); });
  }
  static void fail() { throw StateError(QStringLiteral("injected failure")); }
  // Whether the cached document shows the node folded.
  bool shownFolded(const QString& id) {
    const QList<MapNode> nodes = documents.document(QStringLiteral("m")).nodes;
    const auto found = std::find_if(nodes.begin(), nodes.end(), [&](const MapNode& node) { return node.id == id; });
    return found != nodes.end() && found->collapsed;
  }

  QStringList journal;
};

TEST_F(UndoHistoryTest, KeepsTheNewestHundredAndMovesOneEntryPerUndoAndRedo) {
  int listened = 0;
  history().addListener([&] { ++listened; });
  for (int i = 1; i <= 101; ++i) history().push(scripted(QString::number(i), journal));
  EXPECT_EQ(history().undoList().size(), 100);
  EXPECT_EQ(history().undoList().first()->label(), "2");
  EXPECT_EQ(listened, 101);

  history().undo();
  history().undo();
  EXPECT_EQ(history().nextUndoLabel(), "99");
  EXPECT_EQ(history().nextRedoLabel(), "100");
  history().redo();
  EXPECT_EQ(history().nextUndoLabel(), "100");
  EXPECT_EQ(history().nextRedoLabel(), "101");

  history().push(scripted("new", journal));
  EXPECT_FALSE(history().canRedo());
  journal.clear();
  history().redo();
  EXPECT_TRUE(journal.isEmpty());
}

TEST_F(UndoHistoryTest, UndoOfAnEmptyHistoryAndRecordRunNothing) {
  int listened = 0;
  history().addListener([&] { ++listened; });
  history().undo();
  EXPECT_EQ(listened, 0);

  history().push(scripted("first", journal));
  history().undo();
  ASSERT_TRUE(history().canRedo());
  listened = 0;
  journal.clear();
  history().record(scripted("imported", journal));
  EXPECT_TRUE(journal.isEmpty());
  EXPECT_FALSE(history().canRedo());
  EXPECT_EQ(history().nextUndoLabel(), "imported");
  EXPECT_EQ(listened, 1);
}

TEST_F(UndoHistoryTest, RemoveTakesAnEntryOutOfEitherListWithoutRunningIt) {
  const auto first = scripted("first", journal);
  const auto second = scripted("second", journal);
  const auto third = scripted("third", journal);
  history().push(first);
  history().push(second);
  history().push(third);
  history().undo();
  int listened = 0;
  history().addListener([&] { ++listened; });
  journal.clear();

  history().remove(first);
  history().remove(third);
  EXPECT_TRUE(journal.isEmpty());
  EXPECT_EQ(listened, 2);
  ASSERT_EQ(history().undoList().size(), 1);
  EXPECT_EQ(history().nextUndoLabel(), "second");
  EXPECT_FALSE(history().canRedo());

  history().remove(third);
  EXPECT_EQ(listened, 2);
}

TEST_F(UndoHistoryTest, APushTellsItsCallerOnceThatTheStepWasSavedAfterItBecameTheNewestEntry) {
  QList<bool> told;
  auto command = scripted("one", journal);
  history().push(command, [&](bool saved) {
    told << saved;
    EXPECT_EQ(history().undoList().value(0), command);
  });
  EXPECT_EQ(told, QList<bool>{true});
}

TEST_F(UndoHistoryTest, ASavedPushStampsTheMapAndReloadsItsDocument) {
  db().execute("UPDATE maps SET modified_at = 5 WHERE id = 'm'");
  const MapDocument before = document();
  history().push(titling("retitle", "Renamed"));
  EXPECT_GT(std::get<qint64>(value("SELECT modified_at FROM maps WHERE id = 'm'")), 5);
  EXPECT_EQ(document().title, "Renamed");
  EXPECT_EQ(before.title, "Map m");
}

TEST_F(UndoHistoryTest, ABatchRunsInOrderAndUndoesInReverse) {
  auto batch = std::make_shared<CommandBatch>(
      "Three", QList<EditCommandPtr>{scripted("one", journal), scripted("two", journal), scripted("three", journal)});
  history().push(batch);
  history().undo();
  EXPECT_EQ(journal, QStringList({"one execute", "two execute", "three execute", "three undo", "two undo", "one undo"}));
  EXPECT_EQ(batch->parts(), 3);
}

// A batch whose second step fails is taken back whole: the first step is undone, the third never
// runs, nothing is recorded, the row is as before and the user is told once.
TEST_F(UndoHistoryTest, AFailingBatchStepUndoesTheStepsThatRanAndLeavesNoEntry) {
  history().push(scripted("earlier", journal));
  history().undo();
  journal.clear();
  auto batch = std::make_shared<CommandBatch>(
      "Three", QList<EditCommandPtr>{titling("one", "Changed"), scripted("two", journal, fail), scripted("three", journal)});
  std::optional<bool> saved;
  history().push(batch, [&](bool wasSaved) {
    saved = wasSaved;
    EXPECT_FALSE(history().canUndo()) << "told before the lists settled";
  });
  EXPECT_EQ(saved, false);
  EXPECT_EQ(journal, QStringList({"one execute", "two execute", "one undo"}));
  EXPECT_FALSE(history().canUndo());
  EXPECT_EQ(history().nextRedoLabel(), "earlier");
  EXPECT_EQ(title(), "Map m");
  EXPECT_EQ(writeFailures.count(), 1);
}

// Without the undo of the ran steps, a failure that the step itself did not write (a rollback
// is then no help) would leave the batch half applied: the revert must run on its own too.
TEST_F(UndoHistoryTest, ABatchRunOutsideTheHistoryIsRevertedByItsOwnUndoSteps) {
  auto batch = std::make_shared<CommandBatch>(
      "Two", QList<EditCommandPtr>{scripted("one", journal), scripted("two", journal, fail)});
  EXPECT_THROW(batch->execute(), StateError);
  EXPECT_EQ(journal, QStringList({"one execute", "two execute", "one undo"}));
  journal.clear();
  auto undoFails = std::make_shared<CommandBatch>(
      "Two", QList<EditCommandPtr>{scripted("one", journal, {}, fail), scripted("two", journal)});
  EXPECT_THROW(undoFails->undo(), StateError);
  EXPECT_EQ(journal, QStringList({"two undo", "one undo", "two execute"}));
}

TEST_F(UndoHistoryTest, AFailedUndoOrRedoTakesTheEntryOutOfTheHistory) {
  bool undoFails = false;
  bool redoFails = false;
  auto flaky = scripted(
      "flaky", journal, [&] { if (redoFails) fail(); }, [&] { if (undoFails) fail(); });
  history().push(titling("retitle", "Renamed"));
  history().push(flaky);
  undoFails = true;
  history().undo();
  EXPECT_EQ(history().nextUndoLabel(), "retitle");
  EXPECT_FALSE(history().canRedo());
  EXPECT_EQ(writeFailures.count(), 1);

  history().undo();
  EXPECT_EQ(title(), "Map m");
  history().push(flaky);
  undoFails = false;
  history().undo();
  redoFails = true;
  history().redo();
  EXPECT_EQ(history().nextUndoLabel(), std::nullopt);
  EXPECT_FALSE(history().canRedo());
  EXPECT_EQ(writeFailures.count(), 2);
}

// A step that refuses leaves the history as a failed one does, but the user reads its own
// sentence, once; any other failure keeps the generic one.
TEST_F(UndoHistoryTest, ARefusedStepSaysItsOwnSentenceOnceAndLeavesBothLists) {
  const QString refusal = QStringLiteral("This can no longer be undone.");
  auto refusing = scripted("refusing", journal, {}, [&] {
    db().execute("UPDATE maps SET title = 'Half' WHERE id = 'm'");
    throw StepRefusal(refusal);
  });
  history().push(titling("retitle", "Renamed"));
  history().push(refusing);
  history().undo();
  EXPECT_EQ(title(), "Renamed");
  EXPECT_EQ(history().nextUndoLabel(), "retitle");
  EXPECT_FALSE(history().canRedo());
  ASSERT_EQ(writeFailures.count(), 1);
  EXPECT_EQ(writeFailures.first().at(0).toString(), "m");
  EXPECT_EQ(writeFailures.first().at(1).toString(), refusal);

  history().push(scripted("failing", journal, [] { fail(); }));
  ASSERT_EQ(writeFailures.count(), 2);
  EXPECT_EQ(writeFailures.last().at(1).toString(), UndoHistories::writeFailedMessage());
}

// A push made while the map's queue is busy (from inside a running job) waits for it; when that
// job fails, the waiting push is dropped without running, is never recorded, and the user hears
// of the failure once.
TEST_F(UndoHistoryTest, JobsQueuedBehindAFailedJobAreDroppedAndTheirCommandsLeaveTheHistory) {
  auto waiting = titling("waiting", "Waiting");
  auto failing = scripted("failing", journal, [&] {
    history().push(waiting);
    fail();
  });
  history().push(failing);
  EXPECT_EQ(journal, QStringList({"failing execute"}));
  EXPECT_FALSE(history().canUndo());
  EXPECT_EQ(title(), "Map m");
  EXPECT_EQ(writeFailures.count(), 1);

  auto queuedBehindSuccess = titling("second", "Second");
  history().push(scripted("first", journal, [&] { history().push(queuedBehindSuccess); }));
  EXPECT_EQ(history().undoList().size(), 2);
  EXPECT_EQ(title(), "Second");
}

// A step the user waits for is read into the document before its commit and shown while the
// engine commits it; the lists change only once it stood. A step another waits behind, and one whose
// caller waits to be told, commit as before and are shown afterwards.
TEST_F(UndoHistoryTest, AStepTheUserWaitsForIsShownWhileItCommitsAndListedOnceItStood) {
  struct Shown {
    bool folded;
    bool undoable;
    bool redoable;
    bool operator==(const Shown&) const = default;
  };
  QList<Shown> shown;
  QObject::connect(&histories, &UndoHistories::reloadedBeforeCommit, [&](const QString& mapId) {
    EXPECT_EQ(mapId, "m");
    shown << Shown{shownFolded("a"), history().canUndo(), history().canRedo()};
  });
  history().push(std::make_shared<ToggleCollapseCommand>(store, stored("a")));
  EXPECT_EQ(shown, QList<Shown>({{true, false, false}}));
  EXPECT_TRUE(history().canUndo());
  EXPECT_EQ(document(), store.loadMapDocument("m"));

  history().undo();
  EXPECT_EQ(shown.size(), 2);
  EXPECT_EQ(shown.last(), (Shown{false, false, false}));
  EXPECT_TRUE(history().canRedo());
  EXPECT_EQ(document(), store.loadMapDocument("m"));

  history().push(std::make_shared<ToggleCollapseCommand>(store, stored("a")), [](bool) {});
  auto behind = std::make_shared<ToggleCollapseCommand>(store, stored("b"));
  history().push(scripted("first", journal, [&] { history().push(behind); }));
  EXPECT_EQ(shown.size(), 3) << "only the step nothing waits behind is shown before its commit";
  EXPECT_TRUE(shown.last().folded);
  EXPECT_TRUE(shownFolded("b"));
  EXPECT_EQ(history().undoList().size(), 3);
  EXPECT_EQ(document(), store.loadMapDocument("m"));
}

// A step whose commit fails after it was shown leaves no entry, tells the user once, and is shown
// again as stored before the caller goes on: no frame keeps what the store did not.
TEST_F(UndoHistoryTest, AStepWhoseCommitFailsIsShownAgainAsStored) {
  document(); // cached, as a screen showing the map holds it
  QList<bool> foldedWhenShown;
  QObject::connect(&histories, &UndoHistories::reloadedBeforeCommit, [&] { foldedWhenShown << shownFolded("a"); });
  // The next commit fails (reads commit too: only the one).
  int failing = 1;
  sqlite3_commit_hook(db().handle(), [](void* left) { return (*static_cast<int*>(left))-- > 0 ? 1 : 0; }, &failing);
  history().push(std::make_shared<ToggleCollapseCommand>(store, stored("a")));
  sqlite3_commit_hook(db().handle(), nullptr, nullptr);
  EXPECT_EQ(foldedWhenShown, QList<bool>({true, false}));
  EXPECT_FALSE(history().canUndo());
  EXPECT_EQ(writeFailures.count(), 1);
  EXPECT_FALSE(stored("a").collapsed);
  EXPECT_EQ(document(), store.loadMapDocument("m"));

  history().push(std::make_shared<ToggleCollapseCommand>(store, stored("a")));
  EXPECT_TRUE(stored("a").collapsed);
  EXPECT_TRUE(shownFolded("a"));
  EXPECT_TRUE(history().canUndo());
}

} // namespace
} // namespace corvane::test
