#include "screen_fixture.h"

#include "storage/store/session/passphrase_strength.h"
#include "storage/store/ui/screen_parts.h"
#include "storage/store/ui/unlock_screen.h"

#include <QCheckBox>

namespace corvane {
namespace {

using namespace test;

TEST(PassphraseStrengthTest, ExamplesScoreAsTheRuleSays) {
  struct Case {
    QString passphrase;
    double strength;
  };
  for (const Case& c : {Case{"", 0}, Case{" \t  ", 0}, Case{"abcdefghij", 0.5}, Case{"aaaaaaaaaa", 0.1175},
                        Case{"aA1!bB", 0.525}, Case{"aA1!b", 0.4375}, Case{"abc def ghij", 0.5},
                        // Letters outside a to z count as symbols; one code point is one character.
                        Case{QString::fromUtf8("éüabcdef"), 8 * 5 / 80.0}, Case{QString::fromUtf8("🗺🗺"), 1.15 * 4 / 80.0},
                        Case{QString(200, 'x') + "Aa1!", 1.0}}) {
    EXPECT_NEAR(passphraseStrength(c.passphrase), c.strength, 1e-9) << c.passphrase.toStdString();
  }
  EXPECT_GE(passphraseStrength("abcdefghij"), kMinimumPassphraseStrength);
  EXPECT_LT(passphraseStrength("abcdefghi"), kMinimumPassphraseStrength);
}

class UnlockScreenTest : public ScreenFixture {
 protected:
  void submitAndSettle(UnlockScreen& screen) {
    screen.submit();
    ASSERT_TRUE(waitUntil([&] { return !screen.isBusy(); }));
  }
};

TEST_F(UnlockScreenTest, ProtectFormRefusesWithOneSentenceKeepingTheInputThenProtects) {
  ASSERT_EQ(restart(), EncryptionPhase::needsSetup);
  UnlockScreen screen(session(), &picker, true, false);
  struct Case {
    QString passphrase, confirmation;
    bool keyFile;
    QString error;
  };
  const QString weak = "Passphrase is too weak. Use a longer mix of letters, numbers and symbols (or add a key file).";
  for (const Case& c : {Case{"", "", false, "Enter a passphrase."},
                        Case{"   ", "   ", false, weak},
                        Case{"abcdefghij", "abcdefghij ", false, "Passphrases do not match."},
                        // The key file is asked for before the confirmation is compared.
                        Case{"abcdefghij", "different", true, "Select your key file."},
                        Case{"abcdefghi", "abcdefghi", false, weak}}) {
    type(&screen, "passphrase", c.passphrase);
    type(&screen, "confirm_passphrase", c.confirmation);
    child<QCheckBox>(&screen, "key_file_toggle")->setChecked(c.keyFile);
    submitAndSettle(screen);
    EXPECT_EQ(shownError(&screen), c.error) << c.passphrase.toStdString();
    EXPECT_EQ(child<QLineEdit>(&screen, "passphrase")->text(), c.passphrase);
    EXPECT_EQ(child<QLineEdit>(&screen, "confirm_passphrase")->text(), c.confirmation);
    EXPECT_EQ(status(), EncryptionPhase::needsSetup);
  }
  child<QCheckBox>(&screen, "key_file_toggle")->setChecked(false);
  type(&screen, "passphrase", "abcdefghij");
  type(&screen, "confirm_passphrase", "abcdefghij");
  screen.submit();
  EXPECT_TRUE(screen.isBusy());
  ASSERT_TRUE(waitUntil([&] { return status() == EncryptionPhase::unlocked; }));
  EXPECT_TRUE(QFile::exists(files().header()));
}

TEST_F(UnlockScreenTest, WrongPassphraseKeepsTheInputAndTheRightOneUnlocks) {
  protectedAndLocked();
  ASSERT_EQ(status(), EncryptionPhase::needsUnlock);
  UnlockScreen screen(session(), &picker, false, false);
  EXPECT_EQ(screen.findChild<QLineEdit*>("confirm_passphrase"), nullptr);
  type(&screen, "passphrase", "not the passphrase");
  submitAndSettle(screen);
  EXPECT_EQ(shownError(&screen), "Wrong passphrase. Try again.");
  EXPECT_EQ(child<QLineEdit>(&screen, "passphrase")->text(), "not the passphrase");
  EXPECT_EQ(status(), EncryptionPhase::needsUnlock);
  EXPECT_TRUE(child<QAbstractButton>(&screen, "unlock_submit")->isEnabled());

  type(&screen, "passphrase", kPassphrase);
  screen.submit();
  ASSERT_TRUE(waitUntil([&] { return status() == EncryptionPhase::unlocked; }));
}

TEST_F(UnlockScreenTest, AKeyFileRecordedInTheHeaderIsRequired) {
  const QString right = writeFile("right.key", "the second factor");
  const QString wrong = writeFile("wrong.key", "another file");
  protectedAndLocked(QByteArray("the second factor"));
  ASSERT_EQ(session().state(), DatabaseOpenState::needsUnlock(true));
  UnlockScreen screen(session(), &picker, false, true);
  auto* toggle = child<QCheckBox>(&screen, "key_file_toggle");
  EXPECT_TRUE(toggle->isChecked());
  EXPECT_FALSE(toggle->isEnabled());
  EXPECT_EQ(child<QLabel>(&screen, "key_file_name")->text(), "No file selected");

  type(&screen, "passphrase", kPassphrase);
  submitAndSettle(screen);
  EXPECT_EQ(shownError(&screen), "Select your key file.");

  picker.nextFiles = {wrong};
  click(&screen, "key_file_pick");
  ASSERT_TRUE(waitUntil([&] { return child<QLabel>(&screen, "key_file_name")->text() == "wrong.key"; }));
  EXPECT_EQ(child<QAbstractButton>(&screen, "key_file_pick")->text(), "Change key file");
  submitAndSettle(screen);
  EXPECT_EQ(shownError(&screen), "Wrong passphrase or key file. Try again.");

  // A file that cannot be read leaves the earlier choice in place.
  picker.nextFiles = {root.filePath("missing.key")};
  click(&screen, "key_file_pick");
  ASSERT_TRUE(waitUntil([&] { return shownError(&screen).startsWith("Could not read the selected key file: "); }));
  EXPECT_EQ(child<QLabel>(&screen, "key_file_name")->text(), "wrong.key");

  picker.nextFiles = {right};
  click(&screen, "key_file_pick");
  ASSERT_TRUE(waitUntil([&] { return child<QLabel>(&screen, "key_file_name")->text() == "right.key"; }));
  EXPECT_EQ(shownError(&screen), QString());
  screen.submit();
  ASSERT_TRUE(waitUntil([&] { return status() == EncryptionPhase::unlocked; }));
}

TEST_F(UnlockScreenTest, AKeyFileSwitchedOffIsNotPassed) {
  protectedAndLocked();
  UnlockScreen screen(session(), &picker, false, false);
  auto* toggle = child<QCheckBox>(&screen, "key_file_toggle");
  EXPECT_TRUE(toggle->isEnabled());
  toggle->setChecked(true);
  picker.nextFiles = {writeFile("some.key", "bytes")};
  click(&screen, "key_file_pick");
  ASSERT_TRUE(waitUntil([&] { return child<QLabel>(&screen, "key_file_name")->text() == "some.key"; }));
  toggle->setChecked(false);
  EXPECT_TRUE(child<QWidget>(&screen, "key_file_pick")->isHidden());
  type(&screen, "passphrase", kPassphrase);
  screen.submit();
  ASSERT_TRUE(waitUntil([&] { return status() == EncryptionPhase::unlocked; }));
}

TEST_F(UnlockScreenTest, TheSessionsNoticeIsShownAndAFailedUnlockClearsTheBusyState) {
  protectedAndLocked();
  UnlockScreen screen(session(), &picker, false, false);
  EXPECT_TRUE(child<QWidget>(&screen, "unlock_notice")->isHidden());
  // The key header goes while the screen waits: the unlock finds nothing to check against.
  QFile::remove(files().header());
  type(&screen, "passphrase", kPassphrase);
  submitAndSettle(screen);
  EXPECT_TRUE(shownError(&screen).startsWith("The credentials file (crypto_header.json) is missing"));
  EXPECT_TRUE(child<QAbstractButton>(&screen, "unlock_submit")->isEnabled());
}

TEST_F(UnlockScreenTest, ADamagedKeyHeaderIsToldApartFromAMissingOneOnOpeningAndAfterAPassphrase) {
  const QString damaged =
      "The credentials file (crypto_header.json) in the data directory is damaged and cannot be read. Restore it from "
      "a backup, or choose the data directory that holds a good copy.";
  const auto damage = [&](const QByteArray& bytes) {
    QFile header(files().header());
    ASSERT_TRUE(header.open(QIODevice::WriteOnly | QIODevice::Truncate));
    header.write(bytes);
  };
  const auto noticeOf = [](UnlockScreen& screen) {
    auto* notice = child<NoticeBox>(&screen, "unlock_notice");
    return notice->isHidden() ? QString() : notice->textLabel()->text();
  };
  struct Case {
    const char* name;
    QByteArray header;
  };
  protectedAndLocked();
  const QByteArray good = [&] {
    QFile header(files().header());
    return header.open(QIODevice::ReadOnly) ? header.readAll() : QByteArray();
  }();
  for (const Case& c : {Case{"not JSON", "{\"salt\": "}, Case{"without salt", R"({"version": 1, "kdf": "argon2id"})"}}) {
    SCOPED_TRACE(c.name);
    damage(c.header);
    ASSERT_EQ(restart(), EncryptionPhase::needsUnlock);
    {
      UnlockScreen screen(session(), &picker, false, false);
      EXPECT_EQ(noticeOf(screen), damaged);
    }

    // Damaged while the screen waits for the passphrase.
    damage(good);
    ASSERT_EQ(restart(), EncryptionPhase::needsUnlock);
    UnlockScreen screen(session(), &picker, false, false);
    EXPECT_EQ(noticeOf(screen), QString());
    damage(c.header);
    type(&screen, "passphrase", kPassphrase);
    submitAndSettle(screen);
    EXPECT_EQ(noticeOf(screen), damaged);
    EXPECT_EQ(shownError(&screen), QString());
    damage(good);
  }
}

} // namespace
} // namespace corvane
