/*
 * Imports shared files into replica B through importShareFile while a script answers the password
 * and review dialogs. A test queues its answers first; run() then writes the bytes to a file,
 * awaits the import and requires that the script is used up. The outcome goes to
 * showImportOutcome, which puts its message and button on the bar, where a test can click Undo,
 * Remove or Update. Snapshots of B's rows, taken around an apply, an undo or a redo, show what
 * each of them really changed.
 */
#include "dialog_script.h"
#include "scripted_file_picker.h"
#include "share_test_support.h"
#include "two_replicas.h"

#include "app/frame/message_bar.h"
#include "map_store_fixture.h"
#include "model/commands/undo_histories.h"
#include "sharing/share_container.h"
#include "sharing/share_transfer_build.h"
#include "sharing/ui/share_import.h"
#include "support/await_task.h"
#include "support/captured_log.h"
#include "support/wait_until.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::awaitTask;
using test::DialogScript;
using test::Replica;

const QString kMap = QStringLiteral("m1");
// The password under which Replica's share() seals its files; the two must stay equal, or no
// import of A's map would open.
const QString kPassword = QStringLiteral("shared secret");
const QString kOpen = QStringLiteral("share_import_password_dialog");
const QString kReview = QStringLiteral("share_sync_preview");

// Confirming need not close the dialog: when a needed key file is absent it stays open with an
// error, and this may be called on it again.
void openWith(QDialog& dialog, const QString& password) {
  DialogScript::type(dialog, QStringLiteral("share_import_password_field"), password);
  DialogScript::click(dialog, QStringLiteral("share_import_confirm"));
}

// B receives A's map; the receiver's import runs below a shown screen with its message bar.
class ShareImportFlowTest : public ::testing::Test {
 protected:
  // The context points into the fixture, so it is filled before any import runs. Only A gets the
  // map; B starts without one, which makes its first import a new map.
  void SetUp() override {
    screen.resize(900, 700);
    screen.show();
    context.screen = &screen;
    context.messages = &messages;
    context.histories = &b.histories();
    context.filePicker = &picker;
    context.refreshList = [this] { ++refreshed; };
    context.checkForUpdates = [this] { ++updateChecks; };
    context.derive = derivation.derivation();
    a.store().insertMapDocument(test::threeSheetDocument(kMap));
  }

  // Each call takes a new number, so an earlier file is never overwritten. The bytes reach the
  // disk when the QFile goes out of scope at the return, before any import opens the path.
  QString write(const QByteArray& bytes) {
    const QString path = folder.filePath(QStringLiteral("file%1.cvshare").arg(++files));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  // Gives no outcome when the user gave up. An expected dialog that never came leaves the script
  // unfinished and fails here, with the dialogs that did come in the failure text.
  std::optional<ImportOutcome> run(const QByteArray& bytes) {
    auto outcome = awaitTask(importShareFile(context, write(bytes)));
    EXPECT_TRUE(script.done()) << script.seen.join(" | ").toStdString();
    return outcome;
  }
  // The first import: B takes A's map as a new map.
  ImportOutcome takeMap() {
    // Only the password dialog is expected, because a map that B does not have yet is applied
    // without a review.
    script.expect(kOpen, [](QDialog& d) { openWith(d, kPassword); });
    auto outcome = run(a.share(kMap));
    EXPECT_TRUE(outcome && outcome->entry);
    return *outcome;
  }
  // Queue this after the password answer, since the review comes second.
  void expectApply() {
    script.expect(kReview, [](QDialog& d) { DialogScript::click(d, QStringLiteral("share_sync_apply")); });
  }
  // Empty both without a bar and for a bar without buttons.
  QString barButton() {
    QWidget* bar = messages.currentBar();
    if (!bar) return {};
    const auto buttons = bar->findChildren<QPushButton*>();
    return buttons.isEmpty() ? QString() : buttons.first()->text();
  }
  void clickBar() {
    QWidget* bar = messages.currentBar();
    ASSERT_TRUE(bar);
    bar->findChildren<QPushButton*>().first()->click();
  }
  // The node must exist in B, as its optional is read directly.
  QString textOf(const QString& nodeOrigin) { return b.node(kMap, nodeOrigin)->text; }
  // B's shared time of the map and its sync time with A, in the seconds they are stored in.
  struct SyncMoments {
    qint64 sharedAt = 0;
    qint64 peerSyncedAt = 0;
  };
  SyncMoments syncMoments() {
    const QString mapId = b.mapIdOf(kMap);
    const auto maps = b.store().selectRows("SELECT shared_at FROM maps WHERE id = ?", {mapId});
    const auto peers = b.store().selectRows("SELECT last_synced_at FROM sync_peers WHERE map_id = ?", {mapId});
    EXPECT_EQ(maps.size(), 1);
    EXPECT_EQ(peers.size(), 1);
    // An EXPECT does not leave the function, so this keeps first() from being called on an empty
    // list. The zeros returned then are not real times.
    if (maps.size() != 1 || peers.size() != 1) return {};
    return {std::get<qint64>(maps.first().value("shared_at")), std::get<qint64>(peers.first().value("last_synced_at"))};
  }
  // Times are stored in whole seconds: the next step then takes a later one.
  static void waitForTheNextSecond() {
    // Sleeps in steps of 10 ms until the clock's second changes, so it takes a second at most.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    while (QDateTime::currentSecsSinceEpoch() == now) QThread::msleep(10);
  }
  UndoHistory& historyOfB() { return b.histories().history(b.mapIdOf(kMap)); }

  Replica a;
  Replica b;
  QWidget screen;
  // Declared after the screen it is built on, and so destroyed before it.
  MessageBarHost messages{&screen};
  test::ScriptedFilePicker picker;
  test::RecordingDerivation derivation;
  ShareImportContext context;
  DialogScript script;
  QTemporaryDir folder;
  // Numbers the files that write() makes.
  int files = 0;
  // This and the next counter only grow, so tests compare them with a value read just before the
  // step.
  int refreshed = 0;
  int updateChecks = 0;
};

TEST_F(ShareImportFlowTest, EachShareErrorGivesItsMessageAndAction) {
  const ShareCredentials right{kPassword, std::nullopt};
  QByteArray newerContainer = a.share(kMap);
  // Only this byte changes; the rest of the container stays as A sealed it.
  newerContainer[8] = char(2);
  // One byte past the limit, the smallest size that is too large.
  QByteArray tooLarge(kShareMaxFileBytes + 1, 'x');
  struct Case {
    const char* what;
    QByteArray bytes;
    bool asksPassword;
    QString message;  // a prefix when `prefixOnly`
    bool prefixOnly;
    bool needsNewerApp;
  };
  // The first four fail before a password is asked for. The last two have a sound container around
  // a bad manifest, so the fault shows only once the right password has opened it.
  const std::vector<Case> cases{
      {"some other file", "hello, world", false, "That isn't a shared map file.", false, false},
      {"a newer container", newerContainer, false, "", true, true},
      {"a cut header", a.share(kMap).first(20), false, "That file is damaged: ", true, false},
      {"over 32 MiB", tooLarge, false, "", true, false},
      {"a manifest without its version", test::sealManifestBytes("{}", right), true,
       "That file is damaged: no wire-contract version", false, false},
      {"a newer manifest", test::sealManifestBytes(R"({"schema":2,"requires":[7]})", right), true,
       "this file uses payload format 2; this build reads up to 1", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Where no password should be asked for, nothing is queued, so the script holds no answer for
    // a dialog.
    if (c.asksPassword) script.expect(kOpen, [](QDialog& d) { openWith(d, kPassword); });
    const auto outcome = run(c.bytes);
    ASSERT_TRUE(outcome);
    if (c.prefixOnly) {
      EXPECT_TRUE(outcome->message.startsWith(c.message)) << outcome->message.toStdString();
      // The prefix must be followed by some detail, whose wording is left open.
      EXPECT_GT(outcome->message.size(), c.message.size());
    } else {
      EXPECT_EQ(outcome->message, c.message);
    }
    EXPECT_EQ(outcome->needsNewerApp, c.needsNewerApp);
    EXPECT_FALSE(outcome->entry);

    // Two cases click Update, so the count goes from 0 to 1 and then from 1 to 2; each is checked
    // as one step up.
    const int checksBefore = updateChecks;
    showImportOutcome(context, *outcome);
    EXPECT_EQ(messages.currentMessage(), outcome->message);
    EXPECT_EQ(barButton(), c.needsNewerApp ? "Update" : "");
    if (c.needsNewerApp) {
      clickBar();
      EXPECT_EQ(updateChecks, checksBefore + 1);
    }
  }
  // None of the six files may leave even an empty map behind.
  EXPECT_EQ(b.store().selectRows("SELECT id FROM maps").size(), 0);
}

TEST_F(ShareImportFlowTest, AWrongPasswordAsksAgainWithItsTextAndCancelEndsWithoutAMessage) {
  script.expect(kOpen, [](QDialog& d) { openWith(d, QStringLiteral("wrong")); });
  script.expect(kOpen, [](QDialog& d) { DialogScript::click(d, QStringLiteral("share_import_cancel")); });
  EXPECT_FALSE(run(a.share(kMap)));
  // The script notes a dialog by its name, followed by the error it opens with. The second entry
  // therefore shows that the repeated question explains itself.
  EXPECT_EQ(script.seen, QStringList({kOpen, kOpen + ": That password did not open this file, or the file is damaged."}));
  EXPECT_EQ(messages.currentBar(), nullptr);
  EXPECT_EQ(b.store().selectRows("SELECT id FROM maps").size(), 0);
}

TEST_F(ShareImportFlowTest, AFileWithAKeyFileNeedsItAndAWrongAttemptNamesTheKeyFile) {
  const QString keyPath = write("key file bytes");
  // Built and sealed by hand, because this file needs a key file as well as the password.
  ShareTransfer transfer = awaitTask(buildShareTransfer(a.store(), {}, a.mapIdOf(kMap)));
  const QByteArray file =
      awaitTask(sealShareFile(std::move(transfer), {kPassword, QByteArray("key file bytes")}, derivation.derivation()));
  picker.nextFiles = {keyPath};
  QString keyFileError;
  // Each dialog is confirmed twice: first without a key file, which must be refused on the spot,
  // then after one was picked. The password is captured by value because the returned function
  // runs after this call has ended.
  const auto pickThenOpen = [&](const QString& password) {
    return [&, password](QDialog& d) {
      openWith(d, password);
      keyFileError = d.findChild<QLabel*>(QStringLiteral("share_import_error"))->text();
      d.findChild<QPushButton*>(QStringLiteral("key_file_pick"))->click();
      ASSERT_TRUE(test::waitUntil([&] { return !d.findChild<QLabel*>(QStringLiteral("key_file_name"))->text().isEmpty(); }));
      openWith(d, password);
    };
  };
  script.expect(kOpen, pickThenOpen(QStringLiteral("wrong")));
  script.expect(kOpen, pickThenOpen(kPassword));
  const auto outcome = run(file);
  EXPECT_EQ(keyFileError, "Select your key file.");
  // With a key file in use the message names it too, as either secret may be the wrong one.
  // value(1) gives an empty string instead of failing when there was only one dialog.
  EXPECT_EQ(script.seen.value(1), kOpen + ": That password or key file did not open this file, or the file is damaged.");
  ASSERT_TRUE(outcome && outcome->entry);
  EXPECT_TRUE(outcome->entry->applied().isNewMap);
}

TEST_F(ShareImportFlowTest, ANewMapAppliesWithoutReviewAndRemoveDeletesItWithItsLaterEdits) {
  const ImportOutcome outcome = takeMap();
  EXPECT_EQ(script.seen, QStringList({kOpen}));
  // Counting all of B's nodes is right here, since this map is the only one it holds.
  const qsizetype nodes = b.store().selectRows("SELECT id FROM nodes").size();
  const QString title = b.store().getMapRow(b.mapIdOf(kMap))->title;
  EXPECT_EQ(outcome.message, QStringLiteral("Added %1 nodes to \u201C%2\u201D.").arg(nodes).arg(title));
  EXPECT_EQ(historyOfB().undoList().size(), 1);
  EXPECT_EQ(historyOfB().undoList().last(), outcome.entry);
  EXPECT_TRUE(historyOfB().nextUndoLabel()->startsWith("Import ("));

  // An edit made after the import. Remove has to take it along with the map, so no node may be
  // left below.
  b.addChild(kMap, "m1-s0-a-root", "mine");
  showImportOutcome(context, outcome);
  EXPECT_EQ(barButton(), "Remove");
  const int refreshes = refreshed;
  clickBar();
  EXPECT_EQ(b.store().selectRows("SELECT id FROM maps").size(), 0);
  EXPECT_EQ(b.store().selectRows("SELECT id FROM nodes").size(), 0);
  EXPECT_FALSE(historyOfB().canUndo());
  EXPECT_GT(refreshed, refreshes);
}

TEST_F(ShareImportFlowTest, NothingNewWritesNothingNotEvenTheVectorOrThePeer) {
  takeMap();
  // Nothing is left out of this snapshot, so even a renewed sync time would show as a difference.
  const auto before = b.storedRows();
  script.expect(kOpen, [](QDialog& d) { openWith(d, kPassword); });
  const auto outcome = run(a.share(kMap));
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->message, "Already up to date.");
  EXPECT_FALSE(outcome->entry);
  EXPECT_EQ(b.storedRows(), before);
  // Still only the entry of the first import.
  EXPECT_EQ(historyOfB().undoList().size(), 1);
}

TEST_F(ShareImportFlowTest, AnUpdateIsReviewedAndItsEntryUndoesAndRedoesWithTheSameIds) {
  // Each apply takes its own moment as the sync and shared time, and an undo leaves the shared
  // time of the import it reverts: the moments are read apart from the rows, each step a second
  // after the one before, so that a slow run cannot pass or fail by the clock.
  const QSet<QString> moments{"maps.modified_at", "maps.shared_at", "sync_peers.last_synced_at"};
  takeMap();
  const auto before = b.storedRows(moments);
  const auto syncedBefore = syncMoments();
  waitForTheNextSecond();
  // Read before the import, as the text that an undo has to bring back.
  const QString mine = textOf("m1-s0-b-first");
  // One rename and one new node make the "1 added, 1 changed" of the message and the label.
  a.rename(kMap, "m1-s0-b-first", "from A");
  a.addChild(kMap, "m1-s0-a-root", "new from A");
  // Drops the dialog noted by takeMap, so that the list below holds this import alone.
  script.seen.clear();
  script.expect(kOpen, [](QDialog& d) { openWith(d, kPassword); });
  expectApply();
  const auto outcome = run(a.share(kMap));
  ASSERT_TRUE(outcome && outcome->entry);
  EXPECT_EQ(script.seen, QStringList({kOpen, kReview}));
  // The first 9 characters are "Updated", a space and the opening quote; the title after them is
  // not checked here.
  EXPECT_EQ(outcome->message.left(9), "Updated \u201C");
  EXPECT_TRUE(outcome->message.endsWith("\u201D \u2014 1 added, 1 changed.")) << outcome->message.toStdString();
  EXPECT_EQ(historyOfB().nextUndoLabel(), "Import (1 added, 1 changed)");
  EXPECT_EQ(textOf("m1-s0-b-first"), "from A");
  const auto applied = b.storedRows(moments);
  const auto syncedApplied = syncMoments();
  EXPECT_GT(syncedApplied.sharedAt, syncedBefore.sharedAt);
  EXPECT_EQ(syncedApplied.peerSyncedAt, syncedApplied.sharedAt) << "one moment is the sync and the shared time";

  historyOfB().undo();
  EXPECT_EQ(textOf("m1-s0-b-first"), mine);
  EXPECT_EQ(b.storedRows(moments), before);
  EXPECT_EQ(syncMoments().peerSyncedAt, syncedBefore.peerSyncedAt) << "the earlier sync time comes back";
  EXPECT_EQ(syncMoments().sharedAt, syncedApplied.sharedAt) << "the shared time stays the import's";
  // Without this wait the redo could fall in the same second as the import, and the strict
  // comparison of shared times would fail.
  waitForTheNextSecond();
  historyOfB().redo();
  EXPECT_EQ(b.storedRows(moments), applied);
  const auto syncedAgain = syncMoments();
  EXPECT_GT(syncedAgain.sharedAt, syncedApplied.sharedAt) << "a redo applies again, at its own moment";
  EXPECT_EQ(syncedAgain.peerSyncedAt, syncedAgain.sharedAt);
  EXPECT_EQ(historyOfB().undoList().last(), outcome->entry);

  // The message's Undo, while the import is the last entry, is the history's undo: once.
  showImportOutcome(context, *outcome);
  EXPECT_EQ(barButton(), "Undo");
  clickBar();
  EXPECT_EQ(textOf("m1-s0-b-first"), mine);
  EXPECT_EQ(b.storedRows(moments), before);
  EXPECT_EQ(syncMoments().peerSyncedAt, syncedBefore.peerSyncedAt);
  EXPECT_EQ(historyOfB().nextRedoLabel(), "Import (1 added, 1 changed)");
  // Only the first import's entry is left; the update has moved to the redo side.
  EXPECT_EQ(historyOfB().undoList().size(), 1);
}

TEST_F(ShareImportFlowTest, AnUndoAfterALaterEditKeepsThatEditAndSaysSo) {
  takeMap();
  a.rename(kMap, "m1-s0-b-first", "from A");
  // Two rows change in the import, so that the undo below has one to keep and one to take back.
  a.rename(kMap, "m1-s1-b-first", "also from A");
  script.expect(kOpen, [](QDialog& d) { openWith(d, kPassword); });
  expectApply();
  const auto outcome = run(a.share(kMap));
  ASSERT_TRUE(outcome && outcome->entry);
  // This edit puts another entry on top of the import, so the message's Undo cannot simply be the
  // history's undo of its last entry.
  b.rename(kMap, "m1-s0-b-first", "mine since");

  showImportOutcome(context, *outcome);
  clickBar();
  // The result of such an undo may arrive after the click returns, hence the wait for its message.
  ASSERT_TRUE(test::waitUntil([&] { return messages.currentMessage().startsWith("Import undone."); }));
  EXPECT_EQ(messages.currentMessage(), "Import undone. Kept 1 row changed since.");
  EXPECT_EQ(textOf("m1-s0-b-first"), "mine since");
  // The row that B did not touch goes back, though its neighbour is kept.
  EXPECT_NE(textOf("m1-s1-b-first"), "also from A");
  // The import leaves the list from below the later edit, and that edit stays next in line to be
  // undone.
  EXPECT_FALSE(historyOfB().undoList().contains(outcome->entry));
  EXPECT_EQ(historyOfB().nextUndoLabel(), "Rename node");
}

TEST_F(ShareImportFlowTest, AFailedUndoFromTheMessageIsLoggedAndShownAndKeepsTheEntry) {
  test::capturedLog();
  takeMap();
  a.rename(kMap, "m1-s0-b-first", "from A");
  script.expect(kOpen, [](QDialog& d) { openWith(d, kPassword); });
  expectApply();
  const auto outcome = run(a.share(kMap));
  ASSERT_TRUE(outcome && outcome->entry);
  // The edit is to another node than the imported one. It only has to lie above the import in the
  // history, so that the undo takes the same way as in the test before.
  b.rename(kMap, "m1-s1-b-first", "mine since");
  // Added last, because the import and the rename update nodes themselves and would be refused as
  // well.
  b.sql(QStringLiteral("CREATE TRIGGER refuse_node_updates BEFORE UPDATE ON nodes BEGIN SELECT RAISE(ABORT, 'refused'); END"));

  showImportOutcome(context, *outcome);
  clickBar();
  ASSERT_TRUE(test::waitUntil([&] { return messages.currentMessage() == "Couldn't undo the import."; }));
  EXPECT_TRUE(test::capturedLog().contains("[share] undoing an import failed"));
  // The refused undo changed nothing, and its entry stays in the history.
  EXPECT_EQ(textOf("m1-s0-b-first"), "from A");
  EXPECT_TRUE(historyOfB().undoList().contains(outcome->entry));
}

TEST_F(ShareImportFlowTest, AFailedApplyIsLoggedRecordsNoEntryAndWritesNothing) {
  test::capturedLog();
  takeMap();
  a.rename(kMap, "m1-s0-b-first", "from A");
  ShareTransfer transfer = awaitTask(buildShareTransfer(a.store(), {}, a.mapIdOf(kMap)));
  // Leaves a single boundary and gives it an origin id that B does not know, so that the apply has
  // to insert a row; a boundary B already holds would not set off the insert trigger.
  for (ShareTable& table : transfer.tables)
    if (table.name == "boundaries") {
      table.rows.resize(1);
      table.rows[0]["origin_id"] = "new-boundary";
    }
  const QByteArray file = awaitTask(sealShareFile(std::move(transfer), {kPassword, std::nullopt}, derivation.derivation()));
  // The receiver's database refuses the boundary, after the rename was written in the same apply.
  b.sql(QStringLiteral("CREATE TRIGGER refuse_boundaries BEFORE INSERT ON boundaries BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  // Taken after the trigger is in place and before the import, so it is the state that a failed
  // apply must leave.
  const auto before = b.storedRows();
  script.expect(kOpen, [](QDialog& d) { openWith(d, kPassword); });
  expectApply();
  const auto outcome = run(file);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->message, "Couldn't import that file \u2014 it may be damaged.");
  EXPECT_FALSE(outcome->entry);
  EXPECT_TRUE(test::capturedLog().contains("[share] applying the transfer failed"));
  // The rename was already written when the boundary was refused, so equal rows show that the
  // apply is undone as a whole.
  EXPECT_EQ(b.storedRows(), before);
  EXPECT_EQ(historyOfB().undoList().size(), 1);
}

TEST_F(ShareImportFlowTest, AForgottenDeletionIsRefusedAndTheSeparateCopyMakesANewMap) {
  takeMap();
  // An hour ahead of now puts the horizon after B's last sync, however fast or slow the test runs.
  a.sql(QStringLiteral("UPDATE maps SET tombstone_horizon = ?"), {QDateTime::currentSecsSinceEpoch() + 3600});
  script.expect(kOpen, [](QDialog& d) { openWith(d, kPassword); });
  QString title;
  // Starts as true, so that the check fails if the review dialog never comes.
  bool offersApply = true;
  script.expect(kReview, [&](QDialog& d) {
    title = d.windowTitle();
    // The heading may be the window's title or a label inside it; either place is accepted.
    for (auto* label : d.findChildren<QLabel*>())
      if (label->text() == "Cannot merge this file") title = label->text();
    offersApply = d.findChild<QPushButton*>(QStringLiteral("share_sync_apply")) != nullptr;
    DialogScript::click(d, QStringLiteral("share_sync_copy"));
  });
  const auto outcome = run(a.share(kMap));
  EXPECT_EQ(title, "Cannot merge this file");
  EXPECT_FALSE(offersApply);
  ASSERT_TRUE(outcome && outcome->entry);
  EXPECT_TRUE(outcome->entry->applied().isNewMap);
  // The map that B already had stays beside the separate copy.
  EXPECT_EQ(b.store().selectRows("SELECT id FROM maps").size(), 2);
  showImportOutcome(context, *outcome);
  EXPECT_EQ(barButton(), "Remove");
}

// Replaces one value somewhere in `json`, chosen by `random`, with `value`.
void replaceSomewhere(nlohmann::json& json, QRandomGenerator& random, const nlohmann::json& value) {
  nlohmann::json* at = &json;
  // Walks down from the root and stops at each level with a chance of one in four, or where
  // nothing lies below. So it may replace the whole document, an entire table or one single value.
  while ((at->is_object() || at->is_array()) && !at->empty() && random.bounded(4) != 0) {
    auto it = at->begin();
    std::advance(it, random.bounded(int(at->size())));
    at = &*it;
  }
  *at = value;
}

TEST_F(ShareImportFlowTest, DamagedFilesEndInAnOutcomeOrNoneAndEveryAppliedOneUndoesToTheStart) {
  takeMap();
  a.rename(kMap, "m1-s0-b-first", "from A");
  a.addChild(kMap, "m1-s1-a-root", "new from A");
  const QByteArray file = a.share(kMap);
  // Parsed into plain JSON, so that the changes below can break rules that ShareTransfer itself
  // might not let through.
  const nlohmann::json manifest = nlohmann::json::parse(awaitTask(buildShareTransfer(a.store(), {}, a.mapIdOf(kMap))).toJson().dump());
  const ShareCredentials right{kPassword, std::nullopt};
  // Seals a changed manifest under the right password, so that the damage gets past the opening
  // and reaches the code that reads the manifest.
  const auto sealed = [&](const nlohmann::json& changed) { return test::sealManifestBytes(QByteArray::fromStdString(changed.dump()), right); };

  std::vector<std::pair<std::string, QByteArray>> corpus{{"the file itself", file}};
  // The fixed seed gives the same series of random numbers on each run.
  QRandomGenerator random(30);
  for (int i = 0; i < 30; ++i) {
    QByteArray bytes = file;
    const qsizetype at = random.bounded(int(bytes.size()));
    // Flips one bit of the eight, so the byte always differs from before: 0x41 with bit 1 flipped
    // becomes 0x43.
    bytes[at] = char(bytes[at] ^ (1 << random.bounded(8)));
    corpus.push_back({"bit flip at " + std::to_string(at), bytes});
  }
  // From an empty file to one that lacks only its last byte.
  for (const qsizetype cut : {qsizetype(0), qsizetype(12), qsizetype(40), file.size() - 1})
    corpus.push_back({"cut at " + std::to_string(cut), file.first(cut)});
  // One value of each awkward kind: null, a negative number, a text, an empty list, an empty
  // object, and the largest unsigned 64-bit number, which does not fit a signed one.
  const std::vector<nlohmann::json> values{nlohmann::json(), nlohmann::json(-5), nlohmann::json("x"), nlohmann::json::array(),
                                           nlohmann::json::object(), nlohmann::json(18446744073709551615ull)};
  // Gives seven files for each top-level member: one without it and one for each of the six
  // values.
  for (const auto& [key, member] : manifest.items()) {
    nlohmann::json removed = manifest;
    removed.erase(key);
    corpus.push_back({"no " + key, sealed(removed)});
    for (const nlohmann::json& value : values) {
      nlohmann::json changed = manifest;
      changed[key] = value;
      corpus.push_back({key + " = " + value.dump(), sealed(changed)});
    }
  }
  for (int i = 0; i < 60; ++i) {
    nlohmann::json changed = manifest;
    // A replacement may hit something harmless, so some of these files can still be applied.
    replaceSomewhere(changed, random, values[size_t(random.bounded(int(values.size())))]);
    corpus.push_back({"random change " + std::to_string(i), sealed(changed)});
  }

  // The right password first; asked again (the file did not open), the user gives up.
  script.always(kOpen, [](QDialog& d) {
    const auto* error = d.findChild<QLabel*>(QStringLiteral("share_import_error"));
    if (error->text().isEmpty()) openWith(d, kPassword);
    else DialogScript::click(d, QStringLiteral("share_import_cancel"));
  });
  // A lasting answer, because how many dialogs come differs from file to file.
  script.always(kReview, [](QDialog& d) { DialogScript::click(d, QStringLiteral("share_sync_apply")); });
  // An apply marks the map as shared again, with its time; a map that took part in sharing stays so.
  const QSet<QString> leftOut{"maps.modified_at", "maps.shared_at"};
  const auto start = b.storedRows(leftOut);
  int applied = 0;
  int outcomes = 0;
  for (const auto& [what, bytes] : corpus) {
    SCOPED_TRACE(what);
    std::optional<ImportOutcome> outcome;
    try {
      // Called directly and not through run(), which is meant for a fixed list of expected
      // dialogs.
      outcome = awaitTask(importShareFile(context, write(bytes)));
    } catch (...) {
      // Damage has to come back as an outcome. An exception counts as a failure, and the loop goes
      // on to the other files.
      ADD_FAILURE() << errorText(std::current_exception()).toStdString();
      continue;
    }
    // No outcome means that the file did not open and the second question was cancelled.
    if (!outcome) continue;
    ++outcomes;
    EXPECT_FALSE(outcome->message.isEmpty());
    if (!outcome->entry) continue;
    ++applied;
    // Found by the map that the outcome names, since a damaged file may have been applied to
    // another map than B's first one.
    UndoHistory& history = b.histories().history(outcome->entry->applied().localMapId);
    // Must hold before undo(), which would otherwise take back some other entry.
    ASSERT_EQ(history.undoList().last(), outcome->entry);
    history.undo();
    // Also keeps the files apart: each one starts from the same rows as the first.
    EXPECT_EQ(b.storedRows(leftOut), start);
  }
  // These two keep the loop from passing without testing anything: some file besides the unchanged
  // one must have been applied, and at least one must have been turned down with a message.
  EXPECT_GT(applied, 1);
  EXPECT_GT(outcomes, applied);
}

} // namespace
} // namespace corvane
