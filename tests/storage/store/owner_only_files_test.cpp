/*
 * Takes a store from a plaintext database through protection, settings writes, a failed and a
 * completed passphrase change and a directory move, and checks the modes on disk along the way.
 * openToOthers returns offending entries as text, so an empty list means success and a failure
 * prints the paths with their modes. The steps share one data directory and build on one another,
 * so their order matters.
 */
#include "storage/store/app_database.h"
#include "storage/store/session/data_directory_move.h"
#include "support/await_task.h"
#include "support/memory_secure_storage.h"
#include "support/store_app.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>
#include <sys/stat.h>

namespace corvane {
namespace {

const QString kPassphrase = QStringLiteral("only mine to read 1");

// Every entry below `folder` (and the folder) whose mode lets group or others in, with its mode.
QStringList openToOthers(const QString& folder) {
  QStringList found;
  // lstat looks at a symbolic link itself, not at its target. A path it can't read is skipped, so
  // a folder that is gone gives an empty list.
  const auto check = [&](const QString& path) {
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return;
    const mode_t wanted = S_ISDIR(info.st_mode) ? S_IRWXU : (S_IRUSR | S_IWUSR);
    // The mask drops the file type but keeps the set-id and sticky bits. The match is exact: a
    // file with mode 0644 is listed as "corvane.db 0644", and one with 0400 would be listed too.
    if ((info.st_mode & 07777) != wanted)
      found << QDir(folder).relativeFilePath(path) + QStringLiteral(" %1").arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'));
  };
  check(folder);
  // Without Hidden and System the walk would miss dot files and broken links.
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) check(it.next());
  return found;
}

MapDocument oneNodeMap() {
  MapDocument document;
  document.id = QStringLiteral("m");
  document.title = QStringLiteral("Private");
  document.sheets.append({QStringLiteral("s"), QStringLiteral("m"), QStringLiteral("S"), QStringLiteral("r"), 0});
  MapNode root;
  root.id = QStringLiteral("r");
  root.mapId = QStringLiteral("m");
  root.sheetId = QStringLiteral("s");
  root.text = QStringLiteral("secret plans");
  document.nodes << root;
  return document;
}

class OwnerOnlyFilesTest : public ::testing::Test {
 protected:
  // Under 022 a plain create gives files 0644 and folders 0755, so owner-only modes have to come
  // from the store. The umask belongs to the whole process, hence the restore in TearDown.
  void SetUp() override { previousUmask = ::umask(022); }
  void TearDown() override { ::umask(previousUmask); }
  mode_t previousUmask = 0;
};

TEST_F(OwnerOnlyFilesTest, EveryFolderAndFileTheStoreMakesIsTheOwnersAloneWhateverTheUmask) {
  QTemporaryDir root;
  const QString data = root.filePath(QStringLiteral("data"));
  // An earlier version made the default folder and a plaintext database open to all.
  ASSERT_TRUE(QDir().mkpath(data));
  test::writePlaintextDatabase(data + QStringLiteral("/corvane.db"), QStringLiteral("my maps"));
  // Shows that the check can fail and that there is something to tighten.
  ASSERT_FALSE(openToOthers(data).isEmpty());

  test::MemorySecureStorage storage;
  test::StoreApp app(root.path(), storage);
  app.startAndSettle();
  test::awaitTask(app.session.protectWithPassphrase(kPassphrase, std::nullopt, false));
  AppDatabase store(app.database);
  store.insertMapDocument(oneNodeMap());
  test::awaitTask(app.settings.updateSettings([](SettingsMap& map) { map["theme_mode"] = "dark"; }));
  {
    // Forty bytes that can't be decrypted make the next update set the file aside, which adds one
    // more kind of file to check.
    QFile damaged(app.files().settings());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write(QByteArray(40, 'x'));
  }
  test::awaitTask(app.settings.updateSettings([](SettingsMap& map) { map["theme_mode"] = "light"; }));
  ASSERT_EQ(QDir(data).entryList({QStringLiteral("settings.enc.unreadable-*")}, QDir::Files).size(), 1);

  app.session.setFileStepHook([](FileStep step) {
    if (step == FileStep::reopenDatabase) throw std::runtime_error("injected failure");
  });
  EXPECT_THROW(test::awaitTask(app.session.changePassphrase(QStringLiteral("a second secret 2"), std::nullopt)),
               std::runtime_error);
  // Checks the files as the interrupted change left them, before a later change can tidy up.
  EXPECT_EQ(openToOthers(data), QStringList());
  // The hook would make the next change throw as well.
  app.session.setFileStepHook({});
  test::awaitTask(app.session.changePassphrase(QStringLiteral("a third secret 33"), std::nullopt));
  store.connection();
  EXPECT_EQ(openToOthers(data), QStringList());

  const QString destination = root.filePath(QStringLiteral("elsewhere/corvane"));
  const MigrationResult moved = test::awaitTask(app.session.moveDataDirectory(destination, data));
  ASSERT_TRUE(moved.success) << moved.text().toStdString();
  store.connection();
  EXPECT_TRUE(QFile::exists(destination + QStringLiteral("/corvane.db")));
  EXPECT_EQ(openToOthers(data), QStringList());
  // The walk starts at the parent, which the move had to create along with the destination.
  EXPECT_EQ(openToOthers(root.filePath(QStringLiteral("elsewhere"))), QStringList());
}

} // namespace
} // namespace corvane
