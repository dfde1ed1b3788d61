#include "screen_fixture.h"

#include "storage/store/ui/database_move_screen.h"
#include "storage/store/ui/screen_parts.h"

namespace corvane {
namespace {

using namespace test;
using Phase = DatabaseMoveScreen::Phase;

class DatabaseMoveScreenTest : public ScreenFixture {
 protected:
  void SetUp() override {
    QDir().mkpath(dataDir());
    writePlaintextDatabase(files().database(), QStringLiteral("my maps"));
    restart();
    awaitTask(session().protectWithPassphrase(kPassphrase, std::nullopt, false));
  }
  // The buttons of the action row that are shown, in order.
  static QStringList actions(const DatabaseMoveScreen& screen) {
    QStringList names;
    for (const char* name : {"move_cancel", "move_retry", "move_migrate", "move_close"}) {
      auto* button = screen.findChild<QWidget*>(QLatin1String(name));
      if (button && !button->isHidden()) names << QLatin1String(name);
    }
    return names;
  }
  static QString title(const DatabaseMoveScreen& screen) { return child<QLabel>(&screen, "dialog_title")->text(); }
};

TEST_F(DatabaseMoveScreenTest, ConfirmThenMigrateEndsInDoneWithTheResult) {
  const QString destination = root.filePath("moved");
  DatabaseMoveScreen screen(session(), destination, dataDir());
  screen.show();
  EXPECT_EQ(title(screen), "Move Database");
  EXPECT_EQ(child<QLabel>(&screen, "move_target")->text(), destination);
  EXPECT_EQ(actions(screen), (QStringList{"move_cancel", "move_migrate"}));

  QList<Phase> phases;
  QObject::connect(&screen, &DatabaseMoveScreen::phaseChanged, [&](Phase phase) {
    phases << phase;
    if (phase != Phase::migrating) return;
    EXPECT_EQ(title(screen), "Migrating Database");
    EXPECT_TRUE(actions(screen).isEmpty());
    screen.reject();  // no way out while the files move
    EXPECT_TRUE(screen.isVisible());
  });
  click(&screen, "move_migrate");
  ASSERT_TRUE(waitUntil([&] { return screen.phase() == Phase::done; }));
  EXPECT_EQ(phases, (QList<Phase>{Phase::migrating, Phase::done}));
  EXPECT_EQ(title(screen), "Migration Complete");
  EXPECT_EQ(child<QLabel>(&screen, "move_done_text")->text(), "Migration successful!");
  EXPECT_EQ(actions(screen), QStringList{"move_close"});
  ASSERT_TRUE(screen.result());
  EXPECT_EQ(screen.result()->newDbPath, destination + "/corvane.db");
  click(&screen, "move_close");
  EXPECT_EQ(screen.QDialog::result(), QDialog::Accepted);
}

TEST_F(DatabaseMoveScreenTest, AFailureShowsItsMessageAndOffersRetry) {
  DatabaseMoveScreen screen(session(), dataDir(), dataDir());
  screen.show();
  click(&screen, "move_migrate");
  ASSERT_TRUE(waitUntil([&] { return screen.phase() == Phase::failed; }));
  EXPECT_EQ(title(screen), "Migration Failed");
  EXPECT_EQ(child<NoticeBox>(&screen, "move_error")->textLabel()->text(), "Source and destination paths are identical");
  EXPECT_EQ(actions(screen), (QStringList{"move_cancel", "move_retry"}));
  QList<Phase> phases;
  QObject::connect(&screen, &DatabaseMoveScreen::phaseChanged, [&](Phase phase) { phases << phase; });
  click(&screen, "move_retry");
  ASSERT_TRUE(waitUntil([&] { return phases.size() == 2; }));
  EXPECT_EQ(phases, (QList<Phase>{Phase::migrating, Phase::failed}));
  click(&screen, "move_cancel");
  EXPECT_EQ(screen.QDialog::result(), QDialog::Rejected);
  EXPECT_TRUE(QFile::exists(files().database()));
}

} // namespace
} // namespace corvane
