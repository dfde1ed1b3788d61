#include "screen_fixture.h"

#include "app/frame/message_bar.h"
#include "storage/store/ui/change_passphrase_dialog.h"
#include "storage/store/ui/encryption_panel.h"

#include <QCheckBox>

namespace corvane {
namespace {

using namespace test;

const QString kNewPassphrase = QStringLiteral("a brand new passphrase");

class EncryptionPanelTest : public ScreenFixture {
 protected:
  QWidget host;
  MessageBarHost messages{&host};
  int locked = 0;

  // Unlocked, protected from a plaintext database, so the plaintext backup is there.
  void SetUp() override {
    QDir().mkpath(dataDir());
    writePlaintextDatabase(files().database(), QStringLiteral("my maps"));
    restart();
    awaitTask(session().protectWithPassphrase(kPassphrase, std::nullopt, false));
    host.resize(800, 600);
    host.show();
  }
  std::unique_ptr<EncryptionPanel> panel() {
    auto made = std::make_unique<EncryptionPanel>(session(), &picker, &messages, [this] { ++locked; }, &host);
    EXPECT_TRUE(waitUntil([&] { return !made->isLoading(); }));
    made->show();
    return made;
  }
  bool says(const QString& message) {
    return waitUntil([&] { return messages.currentMessage() == message; });
  }
  ChangePassphraseDialog* openChangeDialog(QWidget& panel) {
    click(&panel, "change_passphrase");
    ChangePassphraseDialog* dialog = nullptr;
    waitUntil([&] { return (dialog = panel.findChild<ChangePassphraseDialog*>()) && dialog->isVisible(); });
    return dialog;
  }
};

TEST_F(EncryptionPanelTest, TheBackupWarningFollowsTheFileAndItsDeletionIsConfirmed) {
  auto shown = panel();
  EXPECT_TRUE(child<QWidget>(shown.get(), "plaintext_backup_box")->isVisibleTo(shown.get()));
  click(shown.get(), "delete_plaintext_backup");
  ASSERT_TRUE(says("Plaintext backup deleted."));
  EXPECT_FALSE(QFile::exists(files().plaintextBackup()));
  EXPECT_FALSE(child<QWidget>(shown.get(), "plaintext_backup_box")->isVisibleTo(shown.get()));
  auto later = panel();
  EXPECT_FALSE(child<QWidget>(later.get(), "plaintext_backup_box")->isVisibleTo(later.get()));
}

TEST_F(EncryptionPanelTest, TheRememberSwitchShowsWhatTheStoreHolds) {
  auto shown = panel();
  auto* remember = child<QCheckBox>(shown.get(), "remember_switch");
  EXPECT_FALSE(remember->isChecked());
  remember->click();
  ASSERT_TRUE(waitUntil([&] { return !storage.entries.isEmpty() && remember->isChecked(); }));
  remember->click();
  ASSERT_TRUE(waitUntil([&] { return storage.entries.isEmpty() && !remember->isChecked(); }));

  storage.refuseWrites = true;
  remember->click();
  ASSERT_TRUE(waitUntil([&] { return messages.currentMessage().startsWith("Could not change the remembered key: "); }));
  ASSERT_TRUE(waitUntil([&] { return !remember->isChecked(); }));

  // Without a key in the session there is nothing to remember.
  storage.refuseWrites = false;
  app->keys.forget();
  remember->click();
  ASSERT_TRUE(waitUntil([&] { return !remember->isChecked(); }));
  EXPECT_TRUE(storage.entries.isEmpty());
}

TEST_F(EncryptionPanelTest, LockNowReturnsToTheUnlockStateAndTheNextStartAsksToo) {
  awaitTask(session().keyCache().setRememberKey(true));
  auto shown = panel();
  click(shown.get(), "lock_now");
  ASSERT_TRUE(waitUntil([&] { return locked == 1; }));
  EXPECT_EQ(session().state(), DatabaseOpenState::needsUnlock(false));
  EXPECT_FALSE(app->keys.isUnlocked());
  EXPECT_TRUE(storage.entries.isEmpty());
  EXPECT_EQ(restart(), EncryptionPhase::needsUnlock);
}

TEST_F(EncryptionPanelTest, TheChangeDialogChecksInItsOwnOrderAndKeepsWhatWasTyped) {
  ChangePassphraseDialog dialog(session(), &picker);
  dialog.show();
  struct Case {
    QString passphrase, confirmation;
    bool keyFile;
    QString error;
  };
  // With the key-file option on and no file, the passphrase's own problem is reported first.
  for (const Case& c : {Case{"", "", false, "Enter a new passphrase."},
                        Case{"abcdefghij", "abcdefghij ", true, "Passphrases do not match."},
                        Case{"abcdefghi", "abcdefghi", true, "Passphrase is too weak."},
                        Case{"abcdefghij", "abcdefghij", true, "Select a key file."}}) {
    type(&dialog, "new_passphrase", c.passphrase);
    type(&dialog, "confirm_passphrase", c.confirmation);
    child<QCheckBox>(&dialog, "key_file_toggle")->setChecked(c.keyFile);
    dialog.submit();
    ASSERT_TRUE(waitUntil([&] { return !dialog.isBusy(); }));
    EXPECT_EQ(shownError(&dialog), c.error);
    EXPECT_EQ(child<QLineEdit>(&dialog, "new_passphrase")->text(), c.passphrase);
    EXPECT_TRUE(dialog.isVisible());
  }
  // Ten distinct lower-case letters are just strong enough.
  child<QCheckBox>(&dialog, "key_file_toggle")->setChecked(false);
  dialog.submit();
  ASSERT_TRUE(waitUntil([&] { return !dialog.isVisible(); }));
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(EncryptionPanelTest, APassphraseChangedThroughThePanelReplacesTheOldOne) {
  awaitTask(session().keyCache().setRememberKey(true));
  auto shown = panel();
  EXPECT_TRUE(child<QCheckBox>(shown.get(), "remember_switch")->isChecked());
  ChangePassphraseDialog* dialog = openChangeDialog(*shown);
  ASSERT_NE(dialog, nullptr);
  type(dialog, "new_passphrase", kNewPassphrase);
  type(dialog, "confirm_passphrase", kNewPassphrase);
  click(dialog, "change_submit");
  ASSERT_TRUE(says("Passphrase changed."));
  // The change removes the remembered key.
  EXPECT_FALSE(child<QCheckBox>(shown.get(), "remember_switch")->isChecked());
  shown.reset();

  ASSERT_EQ(restart(), EncryptionPhase::needsUnlock);
  EXPECT_EQ(awaitTask(session().unlockWithPassphrase(kPassphrase, std::nullopt, false)), UnlockStatus::wrongCredentials);
  EXPECT_EQ(awaitTask(session().unlockWithPassphrase(kNewPassphrase, std::nullopt, false)), UnlockStatus::success);
  EXPECT_EQ(readKeepsake(files().database(), app->keys.require({}).bytes()), "my maps");
}

TEST_F(EncryptionPanelTest, ACancelledChangeLeavesThePassphrase) {
  auto shown = panel();
  ChangePassphraseDialog* dialog = openChangeDialog(*shown);
  ASSERT_NE(dialog, nullptr);
  type(dialog, "new_passphrase", kNewPassphrase);
  click(dialog, "change_cancel");
  ASSERT_TRUE(waitUntil([&] { return shown->findChild<ChangePassphraseDialog*>() == nullptr; }));
  EXPECT_EQ(messages.currentMessage(), QString());
  shown.reset();
  restart();
  EXPECT_EQ(awaitTask(session().unlockWithPassphrase(kPassphrase, std::nullopt, false)), UnlockStatus::success);
}

} // namespace
} // namespace corvane
