/*
 * Runs two application instances side by side and passes share files between them through the real
 * share and import dialogs, then compares the rows and version vectors of both databases. Each
 * Desktop owns a Replica, which the test edits directly, and a home screen, which it drives by
 * clicking widgets found by object name. A file goes from shareFromHome, which returns its path
 * and password, into importFile on the other side. The steps build on each other, as each exchange
 * starts from the state the last one left.
 */
#include "dialog_script.h"
#include "home_menu.h"
#include "scripted_file_picker.h"
#include "two_replicas.h"

#include "app/frame/message_bar.h"
#include "app/home/sorted_map_list.h"
#include "app/home/ui/home_screen.h"
#include "editor/actions/editor_clipboard.h"
#include "interchange/file_save_service.h"
#include "map_store_fixture.h"
#include "settings/map_sort_notifier.h"
#include "settings/tracked_settings.h"
#include "sharing/ui/share_dialog.h"
#include "sharing/ui/share_import.h"
#include "storage/store/maps/map_list_provider.h"
#include "storage/store/session/settings_file.h"
#include "support/await_task.h"
#include "support/recording_clipboard.h"
#include "support/temp_database.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace corvane {
namespace {

using test::DialogScript;

const QString kMap = QStringLiteral("m1");

// A share file as it left its sender: where it was saved and the password shown for it.
struct SavedShare {
  QString path;
  QString password;
};

// One copy of the application in its own data directory: its encrypted database, its home
// screen and the share and import dialogs as the application wires them; only the system file
// dialogs and the clipboard are stand-ins.
class Desktop {
 public:
  // The key slot and the share service are filled in before the home screen is built, so the
  // screen can use both from its first event. The service lambda captures this and lends out
  // pointers to members, so a Desktop has to stay at one address while its screen lives.
  explicit Desktop(QString name) : name_(std::move(name)) {
    keys_.set(MasterKey(test::TempDatabase::key()));
    services_.openShareDialog = [this](QWidget* from, QString mapId, QString title) {
      ShareDialogServices share;
      share.database = &replica.store();
      share.keyFilePicker = &picker_;
      share.fileSave = &fileSave_;
      share.clipboard = &clipboard_;
      return openShareDialog(share, from, {std::move(mapId), std::move(title), {}, std::nullopt});
    };
    home_ = std::make_unique<HomeScreen>(HomeDependencies{replica.store(), mapList_, mapSort_, editorClipboard_, services_});
    home_->resize(900, 700);
    home_->show();
    settle();
  }
  // The screen goes first and the events it left behind are processed while the replica, settings
  // and pickers still exist. Left to plain member destruction, those events would have no turn
  // before the objects they may touch are gone.
  ~Desktop() {
    home_.reset();
    settle();
  }

  // "Share (encrypted)" from the home menu with the generated password, saved in `folder`.
  SavedShare shareFromHome(const QString& mapOrigin, const QString& folder) {
    // The test edits the store behind the screen's back, so the list is reloaded before the menu
    // looks for the map.
    home_->refreshList();
    settle();
    // The test names the map by its origin on both desktops, while the menu needs the id this
    // replica uses.
    const QString mapId = replica.mapIdOf(mapOrigin);
    test::chooseHomeMapOption(*home_, mapId, QStringLiteral("map_share_"));
    ShareDialog* dialog = nullptr;
    EXPECT_TRUE(test::waitUntil([&] {
      dialog = home_->findChild<ShareDialog*>(QStringLiteral("share_dialog"));
      return dialog && dialog->isVisible();
    }));
    // The expectation above records a failure but lets the function go on, so this return keeps a
    // missing dialog from being dereferenced. The caller then gets an empty path and password.
    if (!dialog) return {};
    const QString password = dialog->findChild<QLineEdit*>(QStringLiteral("share_generated_password"))->text();
    // The counter gives each share its own file: desktop a writes a-1.cvshare, then a-2.cvshare.
    // Files from both desktops can therefore share one folder without overwriting each other.
    const SavedShare saved{QStringLiteral("%1/%2-%3.cvshare").arg(folder, name_).arg(++shares_), password};
    // The answer is placed before the click, because saving asks the picker for a path.
    picker_.nextSavePath = saved.path;
    dialog->findChild<QPushButton*>(QStringLiteral("share_save"))->click();
    auto* done = dialog->findChild<QPushButton*>(QStringLiteral("share_done"));
    EXPECT_TRUE(test::waitUntil([&] { return done->isVisible(); }));
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("share_saved_password"))->text(), password);
    EXPECT_EQ(clipboard_.secrets.value(clipboard_.secrets.size() - 1), password);
    // QPointer turns null when the dialog is destroyed, so the wait below ends on deletion and not
    // on mere hiding. The next share looks a dialog up by the same object name and must not find
    // this one.
    QPointer<ShareDialog> closing(dialog);
    done->click();
    EXPECT_TRUE(test::waitUntil([&] { return !closing; }));
    return saved;
  }

  // Opens a received file through the import with its password dialog; `review` answers the
  // merge review with Apply.
  ImportOutcome importFile(const SavedShare& file, bool review) {
    // The answers are scripted before the import starts, because its dialogs open while awaitTask
    // is running. The done() check afterwards fails if an expected dialog never came up.
    DialogScript script;
    script.expect(QStringLiteral("share_import_password_dialog"), [password = file.password](QDialog& d) {
      DialogScript::type(d, QStringLiteral("share_import_password_field"), password);
      DialogScript::click(d, QStringLiteral("share_import_confirm"));
    });
    if (review)
      script.expect(QStringLiteral("share_sync_preview"),
                    [](QDialog& d) { DialogScript::click(d, QStringLiteral("share_sync_apply")); });
    const std::optional<ImportOutcome> outcome = test::awaitTask(importShareFile(importContext(), file.path));
    EXPECT_TRUE(script.done()) << name_.toStdString() << ": " << script.seen.join(" | ").toStdString();
    EXPECT_TRUE(outcome && outcome->entry) << name_.toStdString() << ": "
                                           << (outcome ? outcome->message.toStdString() : "no outcome");
    // A failed import yields an empty outcome here, so callers have to check entry before they
    // read through it.
    return outcome.value_or(ImportOutcome{});
  }

  // The message bar's button once the outcome is shown.
  QString offeredAction(const ImportOutcome& outcome) {
    // Showing the outcome is part of this call, so the button read is the one this outcome
    // produced. An empty string means there is no bar or it has no button.
    showImportOutcome(importContext(), outcome);
    QWidget* bar = home_->messages().currentBar();
    const auto buttons = bar ? bar->findChildren<QPushButton*>() : QList<QPushButton*>();
    return buttons.isEmpty() ? QString() : buttons.first()->text();
  }

  test::Replica replica;

 private:
  // Built afresh for each use from pointers to this desktop's own members, so it is valid only
  // while the desktop and its screen live. The update check is replaced with one that does
  // nothing.
  ShareImportContext importContext() {
    ShareImportContext context;
    context.screen = home_.get();
    context.messages = &home_->messages();
    context.histories = &replica.histories();
    context.filePicker = &picker_;
    context.refreshList = [this] { home_->refreshList(); };
    context.checkForUpdates = [] {};
    return context;
  }
  static void settle() {
    // Several passes are made because handling one event can post others that a single pass might
    // leave waiting.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

  QString name_;
  int shares_ = 0;
  QTemporaryDir settingsFolder_;
  // The members from here on are built in this order, and several take a reference to one above:
  // the settings file needs the key slot, the tracked settings need the file, and the sort
  // notifier needs the settings. The replica is declared first because the map list reads its
  // store. Moving a declaration can hand a constructor an object that does not exist yet.
  SessionKeySlot keys_;
  SettingsFile settingsFile_{keys_, [this] { return settingsFolder_.path(); }};
  TrackedSettings settings_{settingsFile_};
  MapSortNotifier mapSort_{settings_};
  MapListProvider mapList_{replica.store()};
  EditorClipboard editorClipboard_;
  test::ScriptedFilePicker picker_;
  FileSaveService fileSave_{picker_};
  test::RecordingClipboard clipboard_;
  HomeServices services_;
  std::unique_ptr<HomeScreen> home_;
};

// Rows and vectors are checked separately, since equal rows do not prove that both sides have
// recorded the same history. The trace text tells which exchange a failure belongs to.
void expectSameMap(Desktop& a, Desktop& b, const char* when) {
  SCOPED_TRACE(when);
  const QStringList differences = test::differencesBetween(a.replica.rowsOf(kMap), b.replica.rowsOf(kMap));
  EXPECT_TRUE(differences.isEmpty()) << differences.join('\n').toStdString();
  EXPECT_EQ(a.replica.vectorOf(kMap), b.replica.vectorOf(kMap))
      << a.replica.vectorOf(kMap).toString().toStdString() << " / " << b.replica.vectorOf(kMap).toString().toStdString();
}

// Two copies kept in step only by share files saved and opened through the application's own
// dialogs: A shares from the home menu, B takes the map, both edit, files go back and forth.
TEST(ShareRoundTrip, TwoCopiesEditingApartEndWithTheSameRowsAndVector) {
  QTemporaryDir carried;
  Desktop a(QStringLiteral("a"));
  Desktop b(QStringLiteral("b"));
  a.replica.store().insertMapDocument(test::threeSheetDocument(kMap));

  // B does not have the map yet, so no merge review is expected and only the password dialog is
  // scripted.
  const ImportOutcome taken = b.importFile(a.shareFromHome(kMap, carried.path()), false);
  // Stops the test here, because the next line reads through entry.
  ASSERT_TRUE(taken.entry);
  EXPECT_TRUE(taken.entry->applied().isNewMap);
  EXPECT_EQ(b.offeredAction(taken), QStringLiteral("Remove"));
  expectSameMap(a, b, "after B took the map");

  // The two sets of edits overlap on purpose. A's move names m1-s1-b-first, which B removes, and
  // B's move names m1-s0-b-first, which A renames. The ids that addChild returns are later used on
  // the other desktop, so they have to identify the node in both replicas.
  const QString aChild = a.replica.addChild(kMap, "m1-s0-a-root", "A child");
  a.replica.rename(kMap, "m1-s0-b-first", "A first");
  a.replica.move(kMap, "m1-s1-c-second", "m1-s1-b-first");
  a.replica.remove(kMap, "m1-s2-c-second");
  const QString bChild = b.replica.addChild(kMap, "m1-s1-a-root", "B child");
  b.replica.rename(kMap, "m1-s2-b-first", "B first");
  b.replica.move(kMap, "m1-s0-c-second", "m1-s0-b-first");
  b.replica.remove(kMap, "m1-s1-b-first");
  b.replica.addMapChat(kMap, "B asks");

  // Both files are saved before either is opened.
  const SavedShare fromA = a.shareFromHome(kMap, carried.path());
  const SavedShare fromB = b.shareFromHome(kMap, carried.path());
  // Opening A's file changes B, but B's file was written earlier and holds none of A's edits. Each
  // side thus has to merge the other's work into its own, and the order of these two imports
  // should not matter to the result.
  b.importFile(fromA, true);
  a.importFile(fromB, true);
  expectSameMap(a, b, "after the files crossed");
  EXPECT_EQ(a.replica.node(kMap, bChild)->text, "B child");
  EXPECT_EQ(b.replica.node(kMap, aChild)->text, "A child");
  // The removal has to win on A although A had used this node in a move of its own. What becomes
  // of the moved node is covered by the comparison of both sides, not by a check of its own.
  EXPECT_FALSE(a.replica.node(kMap, "m1-s1-b-first"));
  EXPECT_FALSE(b.replica.node(kMap, "m1-s2-c-second"));

  // One more each way, each edit made after the last file arrived.
  a.replica.rename(kMap, bChild, "B child, renamed by A");
  b.importFile(a.shareFromHome(kMap, carried.path()), true);
  // B extends a node that A created, so this exchange also covers edits on top of received rows.
  b.replica.addChild(kMap, aChild, "below A's child");
  b.replica.remove(kMap, "m1-s2-b-first");
  a.importFile(b.shareFromHome(kMap, carried.path()), true);
  expectSameMap(a, b, "after one more each way");
  // The chat message was written once, on B, and files have crossed several times since. A count
  // of 1 shows that repeated imports did not duplicate it.
  EXPECT_EQ(a.replica.rowsOf(kMap).at("map_chat_messages").size(), size_t(1));
  EXPECT_EQ(b.replica.node(kMap, bChild)->text, "B child, renamed by A");
}

} // namespace
} // namespace corvane
