/*
 * Follows a shared branch from the editor's node menu to another copy: the menu action opens the
 * share dialog, the dialog saves a file through a scripted picker, and a Replica imports what the
 * file held. The fixture puts the branch deep in one sheet, with other nodes, other sheets and a
 * map chat message beside it, so the test can check both what travels and what stays behind. In
 * between, the file is opened with the password the dialog showed and sealed again with the one
 * Replica expects.
 */
#include "map_editor_screen_fixture.h"
#include "scripted_file_picker.h"
#include "share_test_support.h"
#include "two_replicas.h"

#include "editor/screen/node_actions.h"
#include "interchange/file_save_service.h"
#include "sharing/share_container.h"
#include "sharing/ui/share_dialog.h"
#include "support/await_task.h"
#include "support/recording_clipboard.h"
#include "support/wait_until.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvane {
namespace {

// The editor's "Share this branch" on a node three levels down, with the editor's share slot
// wired to the real share dialog as the application wires it.
class ShareBranchFromNodeMenuTest : public test::MapEditorScreenFixture {
 protected:
  void SetUp() override {
    store.insertMapDocument(test::threeSheetDocument(QStringLiteral("m1")));
    const auto child = [](const QString& id, const QString& parent, const QString& text) {
      MapNode node = test::makeNode(id, QStringLiteral("m1"), QStringLiteral("m1-s0"), parent);
      node.text = text;
      return node.toRow();
    };
    // Extends the sheet to the chain m1-s0-a-root, m1-s0-b-first, second, roses, below. Sharing
    // "roses" thus has one node to take from below it and three from above.
    store.upsertNodes({child(QStringLiteral("second"), QStringLiteral("m1-s0-b-first"), QStringLiteral("Second")),
                       child(QStringLiteral("roses"), QStringLiteral("second"), QStringLiteral("Roses")),
                       child(QStringLiteral("below"), QStringLiteral("roses"), QStringLiteral("Below"))});
    // This message belongs to the map and not to a node. Without it the last check of the test
    // would pass even if map chat did travel.
    store.writeStamped(QStringLiteral("map_chat_messages"), QStringLiteral("m1"), {QStringLiteral("chat")}, [this] {
      db().execute(QStringLiteral("INSERT INTO map_chat_messages (id, map_id, role, content, created_at) VALUES "
                                  "('chat', 'm1', 'user', 'A asks', 1)"));
    });
    // services holds plain pointers to the fixture's members, which therefore have to outlive any
    // dialog opened with it.
    services.database = &store;
    services.keyFilePicker = &picker;
    services.fileSave = &fileSave;
    services.clipboard = &clipboard;
    services.derive = derivation.derivation();
    shareBranch = [this](QWidget* from, QString mapId, QString mapTitle, QStringList anchors,
                         std::optional<QString> nodeTitle) {
      return openShareDialog(services, from, {std::move(mapId), std::move(mapTitle), std::move(anchors), std::move(nodeTitle)});
    };
  }

  ShareDialogServices services;
  test::ScriptedFilePicker picker;
  // Must be declared after picker, from which it is built, because members are initialised in
  // declaration order.
  FileSaveService fileSave{picker};
  test::RecordingClipboard clipboard;
  test::RecordingDerivation derivation;
  QTemporaryDir folder;
};

TEST_F(ShareBranchFromNodeMenuTest, ABranchThreeLevelsDownTravelsWithItsParentsButNotItsSiblingsOrTheMapChat) {
  open(QStringLiteral("m1"), QStringLiteral("Three sheets"));
  // Returns while the dialog is still open, so the test has to find the dialog itself.
  test::awaitTask(dispatchNodeAction(page().nodeActions(), QStringLiteral("share_branch"), QStringLiteral("roses")));
  ShareDialog* dialog = nullptr;
  // Captures dialog by reference because it is assigned only later, and must not be called while
  // it is null. A missing or hidden label gives an empty string.
  const auto line = [&](const char* name) {
    auto* label = dialog->findChild<QLabel*>(QString::fromLatin1(name));
    return label && label->isVisibleTo(dialog) ? label->text() : QString();
  };
  ASSERT_TRUE(test::waitUntil([&] {
    dialog = stack->findChild<ShareDialog*>(QStringLiteral("share_dialog"));
    // The null check comes first, as line() uses the dialog. The scope text starts with
    // "Preparing" until the branch has been worked out, so reading it earlier would give the wrong
    // text.
    return dialog && dialog->isVisible() && !line("share_scope").startsWith(QStringLiteral("Preparing"));
  }));
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Share this branch"));
  // The 2 nodes are roses and below; the 3 parents are second, m1-s0-b-first and m1-s0-a-root.
  EXPECT_EQ(line("share_scope"), QStringLiteral("2 nodes under \"Roses\", plus 3 parent nodes up to the root."));
  EXPECT_EQ(line("share_scope_ancestors"), QStringLiteral("The 3 parent nodes above it travel in full, with their notes and chat."));

  // Read now, because the dialog and its password field are gone by the time the file is opened.
  const QString password = dialog->findChild<QLineEdit*>(QStringLiteral("share_generated_password"))->text();
  // Set before the click, since the picker answers with this path instead of asking a user.
  picker.nextSavePath = folder.filePath(QStringLiteral("branch.cvshare"));
  dialog->findChild<QPushButton*>(QStringLiteral("share_save"))->click();
  auto* done = dialog->findChild<QPushButton*>(QStringLiteral("share_done"));
  ASSERT_TRUE(test::waitUntil([&] { return done->isVisible(); }));
  EXPECT_EQ(picker.suggestedNames, QStringList{QStringLiteral("Roses.cvshare")});
  // A QPointer becomes null when its object is destroyed, which lets the wait below see the dialog
  // go. The raw pointer must not be used after that.
  QPointer<ShareDialog> closing(dialog);
  done->click();
  ASSERT_TRUE(test::waitUntil([&] { return !closing; }));

  // The other copy's helper opens files under its own password: seal what the file held for it.
  QFile file(*picker.nextSavePath);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  ShareTransfer carried = test::awaitTask(openShareFile(file.readAll(), {password, std::nullopt}, derivation.derivation()));
  // The password has to match kCredentials in two_replicas.cpp, or receive() cannot open the
  // bytes.
  const QByteArray forB = test::awaitTask(
      sealShareFile(std::move(carried), {QStringLiteral("shared secret"), std::nullopt}, derivation.derivation()));
  // Starts without the map, so the nodes found below can only have come from the file.
  test::Replica b;
  b.receive(forB);
  for (const char* arrived : {"roses", "below", "second", "m1-s0-b-first", "m1-s0-a-root"})
    EXPECT_TRUE(b.node(QStringLiteral("m1"), QString::fromLatin1(arrived))) << arrived;
  // One node of the same sheet outside the chain, and one from each of the other two sheets.
  for (const char* stayed : {"m1-s0-c-second", "m1-s1-a-root", "m1-s2-b-first"})
    EXPECT_FALSE(b.node(QStringLiteral("m1"), QString::fromLatin1(stayed))) << stayed;
  // at() finds the table even though it is empty, because rowsOf() makes an entry for each synced
  // table.
  EXPECT_TRUE(b.rowsOf(QStringLiteral("m1")).at("map_chat_messages").empty());
}

} // namespace
} // namespace corvane
