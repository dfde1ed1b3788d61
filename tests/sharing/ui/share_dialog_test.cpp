/*
 * Drives the share dialog through its widgets, found by object name, and checks the texts it shows
 * against what was sealed, saved and copied. The fixture fills replica A's database, hands the
 * dialog its services and waits for the scope text before a test acts. A test sets the picker's
 * next answer first and then awaits sealAndSave, because the picker is asked during that call.
 * Several tests open the saved file again with the password read from the dialog, so they rest on
 * the file's contents and not on the dialog's word.
 */
#include "scripted_file_picker.h"
#include "share_test_support.h"
#include "two_replicas.h"

#include "app/log/errors.h"
#include "interchange/file_save_service.h"
#include "map_store_fixture.h"
#include "sharing/share_container.h"
#include "sharing/share_file.h"
#include "sharing/ui/share_dialog.h"
#include "support/await_task.h"
#include "support/captured_log.h"
#include "support/recording_clipboard.h"
#include "support/wait_until.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::awaitTask;
using test::Replica;

const QString kMap = QStringLiteral("m1");
// Appears in the scope line of a whole-map share, and names the suggested file when no node title
// is given.
const QString kMapTitle = QStringLiteral("Three sheets");

// A's map, shared from a dialog over its real database; the save and key-file dialogs and the
// clipboard are stand-ins.
class ShareDialogTest : public ::testing::Test {
 protected:
  // The services hold pointers to the fixture's members, so every dialog has to be gone before the
  // fixture is; the tests keep theirs in local variables. The file save service sits on the same
  // picker as the key file choice: nextSavePath answers the one, nextFiles the other.
  void SetUp() override {
    a.store().insertMapDocument(test::threeSheetDocument(kMap));
    services.database = &a.store();
    services.keyFilePicker = &picker;
    services.fileSave = &fileSave;
    services.clipboard = &clipboard;
    // opened() takes its derivation from the same object. Sealing and opening must derive alike,
    // or the saved files would not open again.
    services.derive = derivation.derivation();
  }

  // Empty anchors share the whole map; otherwise they are local node ids, not origin ids. The
  // dialog is shown because isVisible() on a child is true only inside a shown window, and the
  // share_done checks depend on that. Awaiting the scope means that its lines are settled when a
  // test reads them.
  std::unique_ptr<ShareDialog> open(QStringList anchors = {}, std::optional<QString> nodeTitle = std::nullopt) {
    auto dialog = std::make_unique<ShareDialog>(services, ShareSubject{a.mapIdOf(kMap), kMapTitle, anchors, nodeTitle});
    dialog->show();
    awaitTask(dialog->describeShareScope());
    return dialog;
  }
  // A hidden label reads as empty, so comparing with an empty string also checks that an error or
  // note is not on show. A line edit gives its text whether hidden or not, and an unknown name
  // gives an empty string too. isVisibleTo() asks about the label within the dialog, apart from
  // whether the dialog itself is on screen.
  static QString text(QWidget& dialog, const QString& name) {
    if (auto* label = dialog.findChild<QLabel*>(name)) return label->isVisibleTo(&dialog) ? label->text() : QString();
    if (auto* line = dialog.findChild<QLineEdit*>(name)) return line->text();
    return {};
  }
  // Keeps a picture of the dialog as it stands, for looking at by eye.
  static void shoot(ShareDialog& dialog, const QString& name) {
    dialog.adjustSize();
    // Lets pending layout and paint events run, so that the picture shows the adjusted size.
    QCoreApplication::processEvents();
    const QString dir = QStringLiteral(CORVANE_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    EXPECT_TRUE(dialog.grab().save(dir + QStringLiteral("/share-dialog-") + name + QStringLiteral(".png")));
  }
  QString savePath(const QString& name) { return folder.filePath(name); }
  ShareTransfer opened(const QString& path, const ShareCredentials& credentials) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return awaitTask(openShareFile(file.readAll(), credentials, derivation.derivation()));
  }
  // Goes through the button as a user would, then waits for the file's name to appear, since the
  // pick may finish after click() returns. text() sees only a visible label, so callers switch the
  // key file option on first. A failed ASSERT here leaves this helper, not the calling test.
  void chooseKeyFile(ShareDialog& dialog, const QByteArray& bytes) {
    const QString path = folder.filePath(QStringLiteral("second.key"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing flushes the bytes to disk before the dialog can read the file.
    file.close();
    picker.nextFiles = {path};
    dialog.findChild<QPushButton*>(QStringLiteral("key_file_pick"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return !text(dialog, QStringLiteral("key_file_name")).isEmpty(); }));
  }
  static void setKeyFileOption(ShareDialog& dialog, bool on) {
    auto* toggle = dialog.findChild<QCheckBox*>(QStringLiteral("key_file_toggle"));
    // A click toggles, so it is sent only when the state differs: asking for on while already on
    // does nothing. Clicking, unlike setChecked(), also emits clicked().
    if (toggle->isChecked() != on) toggle->click();
  }

  Replica a;
  test::ScriptedFilePicker picker;
  // Built over the picker, which therefore has to be declared above it.
  FileSaveService fileSave{picker};
  test::RecordingClipboard clipboard;
  test::RecordingDerivation derivation;
  // A test may replace a service here, but before it calls open().
  ShareDialogServices services;
  QTemporaryDir folder;
};

TEST_F(ShareDialogTest, SavesTheWholeMapWhereChosenAndCopiesThePasswordAsASecret) {
  auto dialog = open();
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Share map"));
  EXPECT_EQ(text(*dialog, QStringLiteral("share_scope")), QStringLiteral("9 nodes \u2014 the whole of \"Three sheets\"."));
  const QString generated = text(*dialog, QStringLiteral("share_generated_password"));
  // An ASSERT, since with an empty password the comparisons below could match one empty string
  // with another.
  ASSERT_EQ(generated.size(), 24);
  shoot(*dialog, QStringLiteral("whole-map"));

  dialog->findChild<QToolButton*>(QStringLiteral("share_pw_copy"))->click();
  EXPECT_EQ(clipboard.secrets, QStringList{generated});

  picker.nextSavePath = savePath(QStringLiteral("out.cvshare"));
  awaitTask(dialog->sealAndSave());
  // The suggestion comes from the map's title and does not depend on the path that the picker then
  // answers with.
  EXPECT_EQ(picker.suggestedNames, QStringList{QStringLiteral("Three sheets.cvshare")});
  // Saving copies the password by itself: one entry from the button above, a second from the save.
  // The button on the saved view then adds the third.
  EXPECT_EQ(clipboard.secrets, (QStringList{generated, generated}));
  EXPECT_TRUE(clipboard.copies.isEmpty());
  EXPECT_EQ(text(*dialog, QStringLiteral("share_saved_password")), generated);
  EXPECT_EQ(text(*dialog, QStringLiteral("share_saved_key_file")), QString());
  EXPECT_TRUE(dialog->findChild<QPushButton*>(QStringLiteral("share_done"))->isVisible());

  dialog->findChild<QToolButton*>(QStringLiteral("share_saved_copy"))->click();
  EXPECT_EQ(clipboard.secrets.size(), 3);
  // The nine nodes promised in the scope line are counted again in the file itself.
  EXPECT_EQ(opened(*picker.nextSavePath, {generated, std::nullopt}).scope.memberOriginIds.size(), size_t(9));
}

TEST_F(ShareDialogTest, KeyFileOptionSealsWithAFileOnlyWhenOneIsChosenAndOn) {
  const QByteArray keyBytes("key file bytes");
  struct Case {
    const char* name;
    bool choose;
    bool onAtSave;
    bool sealedWithKey;
  };
  const Case cases[] = {
      {"on without a file seals with the password alone", false, true, false},
      {"chosen then switched off seals without it", true, false, false},
      {"chosen and on seals with it", true, true, true},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new dialog for each case, so that no key file chosen earlier carries over.
    auto dialog = open();
    // On in all cases at first, because choosing a file needs it; the state that counts at the
    // save is set after the choice.
    setKeyFileOption(*dialog, true);
    if (c.choose) chooseKeyFile(*dialog, keyBytes);
    setKeyFileOption(*dialog, c.onAtSave);
    const QString password = text(*dialog, QStringLiteral("share_generated_password"));
    // The names run key1, key2, key3, so no case can read the file of the one before.
    picker.nextSavePath = savePath(QStringLiteral("key%1.cvshare").arg(++index));
    if (c.sealedWithKey) shoot(*dialog, QStringLiteral("key-file-on"));
    awaitTask(dialog->sealAndSave());
    if (c.sealedWithKey) shoot(*dialog, QStringLiteral("done"));
    EXPECT_EQ(text(*dialog, QStringLiteral("share_saved_key_file")),
              c.sealedWithKey ? QStringLiteral("Needs the key file \"second.key\" as well.") : QString());
    QFile file(*picker.nextSavePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The header is read without any credentials, so a receiver can learn that a key file is
    // needed before a password is typed.
    const ShareHeader header = readShareHeader(readShareContainer(bytes).header);
    EXPECT_EQ(header.usesKeyFile, c.sealedWithKey);
    const ShareCredentials credentials{password, c.sealedWithKey ? std::optional(keyBytes) : std::nullopt};
    // In the switched-off case the password alone must open the file, which shows that the chosen
    // key file took no part in the sealing.
    EXPECT_NO_THROW(awaitTask(openShareFile(bytes, credentials, derivation.derivation())));
  }
}

TEST_F(ShareDialogTest, CancelledSaveKeepsTheFormAndLeavesTheClipboardAlone) {
  auto dialog = open();
  dialog->findChild<QRadioButton*>(QStringLiteral("share_pw_own_choice"))->click();
  dialog->findChild<QLineEdit*>(QStringLiteral("share_pw_field"))->setText(QStringLiteral("Quartz-Lantern-Orbit-42!"));
  dialog->findChild<QLineEdit*>(QStringLiteral("share_pw_confirm_field"))->setText(QStringLiteral("Quartz-Lantern-Orbit-42!"));
  // No path stands for a user who cancels the save dialog.
  picker.nextSavePath.reset();
  awaitTask(dialog->sealAndSave());
  // Shows that the save dialog was reached, so it was the cancel and not a password check that
  // ended the save.
  EXPECT_EQ(picker.suggestedNames.size(), 1);
  EXPECT_TRUE(clipboard.secrets.isEmpty());
  EXPECT_TRUE(clipboard.copies.isEmpty());
  EXPECT_TRUE(dialog->findChild<QPushButton*>(QStringLiteral("share_save"))->isEnabled());
  EXPECT_FALSE(dialog->findChild<QPushButton*>(QStringLiteral("share_done"))->isVisible());
  EXPECT_EQ(text(*dialog, QStringLiteral("share_error")), QString());
  EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("share_pw_field"))->text(), QStringLiteral("Quartz-Lantern-Orbit-42!"));
}

TEST_F(ShareDialogTest, TypedPasswordErrorsBlockTheSaveAndSwitchingClearsThem) {
  auto dialog = open();
  dialog->findChild<QRadioButton*>(QStringLiteral("share_pw_own_choice"))->click();
  awaitTask(dialog->sealAndSave());
  EXPECT_EQ(text(*dialog, QStringLiteral("share_error")), QStringLiteral("Enter a password."));
  // The password is checked before the save dialog opens, so the user is not asked for a path in
  // vain.
  EXPECT_EQ(picker.opened, 0);
  dialog->findChild<QRadioButton*>(QStringLiteral("share_pw_generate_choice"))->click();
  EXPECT_EQ(text(*dialog, QStringLiteral("share_error")), QString());
}

TEST_F(ShareDialogTest, AFailureWhileBuildingSealingOrSavingKeepsTheFormLogsItsTextAndARetryWorks) {
  test::capturedLog();
  bool refuseDerivation = false;
  // The flag is captured by reference and read at each derivation, so switching it reaches a
  // dialog that is already open. With the flag off, the call passes on to the fixture's own
  // derivation.
  services.derive = [&refuseDerivation, cheap = derivation.derivation()](QString password, std::optional<QByteArray> keyFile,
                                                                          QByteArray salt, KdfCost cost) {
    if (refuseDerivation) throw StateError(QStringLiteral("no memory for the key derivation"));
    return cheap(std::move(password), std::move(keyFile), std::move(salt), cost);
  };
  struct Case {
    const char* step;
    std::function<void()> breakIt;
    std::function<void()> mendIt;
    QString savePath;
    QString reason;      // a piece of the failure's own text
    QString loggedKind;  // the failure's own kind, as the log line names it
  };
  // Each step is broken by its own means: a table renamed away, a derivation that throws, a folder
  // that does not exist. The last has nothing to break or mend, since its path alone makes the
  // save fail.
  const Case cases[] = {
      {"building", [&] { a.sql(QStringLiteral("ALTER TABLE boundaries RENAME TO boundaries_away")); },
       [&] { a.sql(QStringLiteral("ALTER TABLE boundaries_away RENAME TO boundaries")); }, savePath(QStringLiteral("built.cvshare")),
       QStringLiteral("boundaries"), QStringLiteral("DatabaseError")},
      {"sealing", [&] { refuseDerivation = true; }, [&] { refuseDerivation = false; }, savePath(QStringLiteral("sealed.cvshare")),
       QStringLiteral("no memory for the key derivation"), QStringLiteral("StateError")},
      {"saving", [] {}, [] {}, folder.filePath(QStringLiteral("missing/folder/out.cvshare")), QString(),
       QStringLiteral("PathNotFoundException")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    // The previous case's retry left one secret behind, which would upset the counts below.
    clipboard.secrets.clear();
    auto dialog = open();
    // The log grows over the cases. Remembering its length lets mid() below look only at the lines
    // this case added.
    const qsizetype logged = test::capturedLog().size();
    // Broken only after open(), so that the scope is described from an intact database and the
    // failure falls inside sealAndSave.
    c.breakIt();
    picker.nextSavePath = c.savePath;
    awaitTask(dialog->sealAndSave());
    c.mendIt();
    const QString error = text(*dialog, QStringLiteral("share_error"));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Couldn't create the file: "))) << error.toStdString();
    EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
    const QString log = test::capturedLog().mid(logged);
    EXPECT_TRUE(log.contains(QStringLiteral("[share] sealing the transfer failed"))) << log.toStdString();
    // The line names the failure by its kind; its message may quote a path, so the log keeps it back.
    EXPECT_TRUE(log.contains(QStringLiteral("err=") + c.loggedKind)) << log.toStdString();
    EXPECT_TRUE(clipboard.secrets.isEmpty());
    EXPECT_TRUE(dialog->findChild<QPushButton*>(QStringLiteral("share_save"))->isEnabled());
    EXPECT_FALSE(dialog->findChild<QPushButton*>(QStringLiteral("share_done"))->isVisible());

    // The retry uses the same dialog, which shows that the form is still usable. For the saving
    // case the new path is itself the mend.
    picker.nextSavePath = savePath(QStringLiteral("retry-%1.cvshare").arg(QString::fromLatin1(c.step)));
    awaitTask(dialog->sealAndSave());
    EXPECT_EQ(text(*dialog, QStringLiteral("share_error")), QString());
    EXPECT_TRUE(QFile::exists(*picker.nextSavePath));
    // One copy, from the retry; the failed attempt added none.
    EXPECT_EQ(clipboard.secrets.size(), 1);
  }
}

TEST_F(ShareDialogTest, BranchScopeLinesAndFileNames) {
  // Builds a chain below the sheet's root: first, Second, Roses, Below. Sharing Roses takes 2
  // nodes, Roses and Below, plus 3 parents: Second, first and the root.
  const QString first = QStringLiteral("m1-s0-b-first");
  const QString second = a.addChild(kMap, first, QStringLiteral("Second"));
  const QString third = a.addChild(kMap, second, QStringLiteral("Roses"));
  a.addChild(kMap, third, QStringLiteral("Below"));
  struct Case {
    const char* name;
    QString anchor;
    std::optional<QString> title;
    QString scope;
    QString ancestors;
    QString fileName;
  };
  // A sheet root has nothing above it, so the part about parents and the second line both fall
  // away. Without a node title the scope speaks of the selected node, and the file takes the map's
  // title.
  const Case cases[] = {
      {"three parents down", third, QStringLiteral("Roses"),
       QStringLiteral("2 nodes under \"Roses\", plus 3 parent nodes up to the root."),
       QStringLiteral("The 3 parent nodes above it travel in full, with their notes and chat."), QStringLiteral("Roses.cvshare")},
      {"sheet root", QStringLiteral("m1-s1-a-root"), QStringLiteral("Root"), QStringLiteral("3 nodes under \"Root\"."), QString(),
       QStringLiteral("Root.cvshare")},
      {"untitled node", third, std::nullopt,
       QStringLiteral("2 nodes under \"the selected node\", plus 3 parent nodes up to the root."),
       QStringLiteral("The 3 parent nodes above it travel in full, with their notes and chat."),
       QStringLiteral("Three sheets.cvshare")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    picker.suggestedNames.clear();
    auto dialog = open({a.localIdOf(kMap, QStringLiteral("nodes"), c.anchor)}, c.title);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Share this branch"));
    EXPECT_EQ(text(*dialog, QStringLiteral("share_scope")), c.scope);
    EXPECT_EQ(text(*dialog, QStringLiteral("share_scope_ancestors")), c.ancestors);
    // An empty optional compares unequal to any string, so the untitled case takes no picture.
    if (c.title == QStringLiteral("Roses")) shoot(*dialog, QStringLiteral("branch-with-parents"));
    // Cancelling is enough here: the picker records the suggested name even when it gives no path,
    // and no file is needed.
    picker.nextSavePath.reset();
    awaitTask(dialog->sealAndSave());
    EXPECT_EQ(picker.suggestedNames, QStringList{c.fileName});
  }
}

} // namespace
} // namespace corvane

namespace corvane {
namespace {

// A branch three levels down, sealed by the dialog and merged into another copy: only the branch
// and its parents arrive there, not the siblings beside them nor the map's chat.
TEST_F(ShareDialogTest, ABranchFileCarriesOnlyTheBranchAndItsParentsToTheOtherCopy) {
  const QString second = a.addChild(kMap, QStringLiteral("m1-s0-b-first"), QStringLiteral("Second"));
  const QString third = a.addChild(kMap, second, QStringLiteral("Roses"));
  const QString below = a.addChild(kMap, third, QStringLiteral("Below"));
  // A's map needs a chat message, or the empty chat table in B would prove nothing.
  a.addMapChat(kMap, QStringLiteral("A's map chat"));
  auto dialog = open({a.localIdOf(kMap, QStringLiteral("nodes"), third)}, QStringLiteral("Roses"));
  const QString password = text(*dialog, QStringLiteral("share_generated_password"));
  picker.nextSavePath = savePath(QStringLiteral("branch.cvshare"));
  awaitTask(dialog->sealAndSave());
  ASSERT_EQ(text(*dialog, QStringLiteral("share_error")), QString());
  // The other copy's helper opens files under its own password: seal what the file held for it.
  ShareTransfer carried = opened(*picker.nextSavePath, {password, std::nullopt});
  const QByteArray forB = awaitTask(
      sealShareFile(std::move(carried), {QStringLiteral("shared secret"), std::nullopt}, derivation.derivation()));

  // Starts without the map, so whatever is found under it below came from the file.
  Replica b;
  b.receive(forB);
  EXPECT_TRUE(b.node(kMap, third).has_value());
  EXPECT_TRUE(b.node(kMap, below).has_value());
  // The sheet's root arrives as a parent of the branch. The next two must not: one is in the same
  // sheet but off the path to the branch, the other heads another sheet.
  EXPECT_TRUE(b.node(kMap, QStringLiteral("m1-s0-a-root")).has_value());
  EXPECT_FALSE(b.node(kMap, QStringLiteral("m1-s0-c-second")).has_value());
  EXPECT_FALSE(b.node(kMap, QStringLiteral("m1-s1-a-root")).has_value());
  EXPECT_TRUE(b.rowsOf(kMap).at("map_chat_messages").empty());
}

} // namespace
} // namespace corvane
