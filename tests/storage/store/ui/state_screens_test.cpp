#include "screen_fixture.h"

#include "app/frame/app_dialog.h"
#include "storage/sql/connection.h"
#include "storage/store/ui/data_directory_actions.h"
#include "storage/store/ui/database_state_screens.h"

namespace corvane {
namespace {

using namespace test;
using namespace std::chrono_literals;

class StateScreensTest : public ScreenFixture {
 protected:
  // An encrypted database without its key header.
  void orphaned() {
    QDir().mkpath(dataDir());
    sql::Connection::open(files().database(), QByteArray(32, '\x01'))->execute(QStringLiteral("CREATE TABLE t (x)"));
    ASSERT_EQ(restart(), EncryptionPhase::orphanedDatabase);
  }
  AppDialog* resetDialog(QWidget& screen) {
    AppDialog* dialog = nullptr;
    waitUntil([&] { return (dialog = screen.findChild<AppDialog*>("reset_all_data_dialog")) && dialog->isVisible(); });
    return dialog;
  }
};

TEST_F(StateScreensTest, TheWaitScreenOffersTheDirectoryActionsOnlyOnceSlow) {
  restart();
  DatabaseOpeningScreen quick(session(), &picker, 10s);
  quick.show();
  EXPECT_FALSE(child<QWidget>(&quick, "opening_slow_text")->isVisible());

  DatabaseOpeningScreen slow(session(), &picker, 30ms);
  slow.show();
  ASSERT_TRUE(waitUntil([&] { return slow.isSlow(); }));
  EXPECT_TRUE(child<QWidget>(&slow, "opening_slow_text")->isVisible());
  EXPECT_NE(slow.findChild<QWidget*>("data_dir_retry"), nullptr);
  EXPECT_FALSE(quick.isSlow());
}

TEST_F(StateScreensTest, TheErrorScreenShowsItsMessageOrTheDefaultAndThePathWhenKnown) {
  restart();
  DatabaseErrorScreen bare(session(), &picker, std::nullopt, std::nullopt);
  EXPECT_EQ(child<QLabel>(&bare, "error_message")->text(), "The database could not be opened.");
  EXPECT_EQ(bare.findChild<QLabel*>("error_data_directory"), nullptr);

  DatabaseErrorScreen full(session(), &picker, QStringLiteral("Opening the database timed out."), dataDir());
  EXPECT_EQ(child<QLabel>(&full, "error_message")->text(), "Opening the database timed out.");
  EXPECT_EQ(child<QLabel>(&full, "error_data_directory")->text(), dataDir());

  // Retry decides afresh: through loading to the directory's state.
  QList<EncryptionPhase> seen;
  QObject::connect(&session(), &DatabaseSession::stateChanged, [&](const DatabaseOpenState& s) { seen << s.status; });
  click(&full, "data_dir_retry");
  ASSERT_TRUE(waitUntil([&] { return seen.size() >= 2; }));
  EXPECT_EQ(seen, (QList<EncryptionPhase>{EncryptionPhase::loading, EncryptionPhase::needsSetup}));
  EXPECT_FALSE(child<DataDirectoryActions>(&full, "data_directory_actions")->isBusy());
}

TEST_F(StateScreensTest, DirectoryActionsSwitchAndResetTheDataDirectory) {
  restart();
  DataDirectoryActions actions(session(), &picker, false);
  EXPECT_EQ(actions.findChild<QWidget*>("data_dir_retry"), nullptr);

  click(&actions, "data_dir_choose");  // cancelled: nothing happens
  ASSERT_TRUE(waitUntil([&] { return !actions.isBusy(); }));
  EXPECT_EQ(session().dataDirectory(), dataDir());

  const QString other = root.filePath("elsewhere");
  picker.nextFolder = "  " + other + " ";
  click(&actions, "data_dir_choose");
  ASSERT_TRUE(waitUntil([&] { return !actions.isBusy() && session().dataDirectory() == other; }));
  EXPECT_EQ(app->preferences.readString("data_dir"), std::optional<QString>(other));

  click(&actions, "data_dir_reset");
  ASSERT_TRUE(waitUntil([&] { return !actions.isBusy() && session().dataDirectory() == dataDir(); }));
  EXPECT_EQ(app->preferences.readString("data_dir"), std::nullopt);
  EXPECT_EQ(shownError(&actions, "data_dir_error"), QString());
}

TEST_F(StateScreensTest, AFolderThatCannotBeMadeEndsInTheErrorStateWithTheButtonsFree) {
  restart();
  DataDirectoryActions actions(session(), &picker, false);
  // A file where the folder should be: the directory cannot be created.
  picker.nextFolder = writeFile("not-a-folder", "x");
  click(&actions, "data_dir_choose");
  ASSERT_TRUE(waitUntil([&] { return !actions.isBusy() && status() != EncryptionPhase::loading; }));
  EXPECT_EQ(status(), EncryptionPhase::loadError);
  EXPECT_TRUE(child<QAbstractButton>(&actions, "data_dir_choose")->isEnabled());
}

TEST_F(StateScreensTest, CredentialsMissingResetsOnlyAfterConfirmation) {
  orphaned();
  CredentialsMissingScreen screen(session(), &picker);
  screen.show();
  EXPECT_NE(screen.findChild<QWidget*>("data_dir_choose"), nullptr);

  click(&screen, "reset_all_data");
  AppDialog* dialog = resetDialog(screen);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), "Delete the database?");
  click(dialog, "reset_cancel");
  ASSERT_TRUE(waitUntil([&] { return !dialog->isVisible(); }));
  EXPECT_TRUE(QFile::exists(files().database()));
  EXPECT_FALSE(screen.isBusy());
  EXPECT_EQ(status(), EncryptionPhase::orphanedDatabase);

  click(&screen, "reset_all_data");
  dialog = resetDialog(screen);
  ASSERT_NE(dialog, nullptr);
  click(dialog, "reset_confirm");
  ASSERT_TRUE(waitUntil([&] { return status() == EncryptionPhase::needsSetup; }));
  EXPECT_FALSE(QFile::exists(files().database()));
}

} // namespace
} // namespace corvane
