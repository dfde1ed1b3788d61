/*
 * Checks how partial downloads are found on disk and deleted. The environment gives the home
 * folders, each home gives a models folder, and the scan takes a model id from the first two
 * folders below it; clearing deletes the partial files of one id and reports what went and what
 * stayed. The tests pass hand-built environments, and those that touch the disk point them into
 * temporary folders.
 */
#include "runtimes/lm_studio_partials.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace corvane::runtimes {
namespace {

QProcessEnvironment environmentOf(const QList<std::pair<QString, QString>>& values) {
  QProcessEnvironment environment;
  for (const auto& [name, value] : values) environment.insert(name, value);
  return environment;
}

// ASSERT returns from this helper only, so a failed write marks the test as failed but does not
// stop it.
void writeFile(const QString& path, qsizetype size = 3) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(size, 'x'));
}

QStringList idsOf(const QList<ActiveDownload>& downloads) {
  QStringList ids;
  for (const ActiveDownload& download : downloads) ids.append(download.modelId);
  return ids;
}

TEST(LmStudioPartials, HomeFoldersInOrder) {
  // The configured home gets /models directly, the user's home gets /.lmstudio first. Trailing
  // slashes go, so /opt/lms// gives /opt/lms/models.
  EXPECT_EQ(lmStudioModelFolders(environmentOf({{"LMSTUDIO_HOME", "/opt/lms//"}, {"HOME", "/home/a/"}})),
            (QStringList{"/opt/lms/models", "/home/a/.lmstudio/models"}));
  EXPECT_EQ(lmStudioHomes(environmentOf({{"LMSTUDIO_HOME", ""}, {"USERPROFILE", "C:\\Users\\a\\"}, {"HOME", "/home/a"}})),
            (QStringList{"C:\\Users\\a/.lmstudio"}));
  // A set but empty profile leaves no user home, as the rule reads it.
  EXPECT_EQ(lmStudioHomes(environmentOf({{"USERPROFILE", ""}, {"HOME", "/home/a"}})), QStringList{});
  EXPECT_EQ(lmStudioHomes(QProcessEnvironment()), QStringList{});
}

TEST(LmStudioPartials, ModelIdCases) {
  struct Case {
    const char* folder;
    const char* path;
    std::optional<QString> id;
  };
  // Two folders must lie between the models folder and the file, and deeper ones are dropped:
  // qwen/q7/sub/f.part gives qwen/q7. The models-old row shows that the prefix must end at a
  // separator, not just match as text.
  const QList<Case> cases = {
      {"/h/models", "/h/models/qwen/qwen2.5-7b/file.gguf.part", "qwen/qwen2.5-7b"},
      {"C:\\h\\Models\\", "c:\\h\\models\\qwen\\q7\\sub\\f.part", "qwen/q7"},
      {"/h/models", "/h/models//qwen//q7/f.part", "qwen/q7"},
      {"/h/models", "/h/models/qwen/file.part", std::nullopt},
      {"/h/models", "/h/models-old/qwen/q7/f.part", std::nullopt},
      {"/h/models", "/elsewhere/qwen/q7/f.part", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(modelIdFromPartialPath(c.folder, c.path), c.id) << c.path;
}

TEST(LmStudioPartials, ScanReportsEachPartialFileOnce) {
  QTemporaryDir home;
  const QString models = home.path() + "/.lmstudio/models";
  writeFile(models + "/qwen/q7/model.gguf.part", 5);
  writeFile(models + "/qwen/q7/Model.PART");
  writeFile(models + "/qwen/file.part");
  writeFile(models + "/a/b/c/d/deep.part");
  writeFile(models + "/a/b/c/shallow.part");
  writeFile(home.path() + "/outside/x/y/linked.part");
  // If the scan followed this link, link/x/y/linked.part would add an entry with the id link/x.
  ASSERT_TRUE(QFile::link(home.path() + "/outside", models + "/link"));
  ASSERT_TRUE(QFile::link(home.path() + "/outside/x/y/linked.part", models + "/qwen/q7/alias.part"));

  // The configured home is the default one: the same files come up under both folders.
  const auto downloads = scanPartialDownloads(environmentOf({{"LMSTUDIO_HOME", home.path() + "/.lmstudio/"}, {"HOME", home.path()}}));
  EXPECT_EQ(idsOf(downloads), (QStringList{"a/b", "qwen/q7"}));
  ASSERT_EQ(downloads.size(), 2);
  EXPECT_EQ(downloads[1].bytesOnDisk, 5);
  EXPECT_EQ(downloads[1].partialPath, models + "/qwen/q7/model.gguf.part");
  EXPECT_TRUE(downloads[1].lastChange.isValid());
  EXPECT_TRUE(scanPartialDownloads(environmentOf({{"HOME", home.path() + "/missing"}})).isEmpty());
}

// Makes a file that cannot be deleted: a read-only folder stops anyone but root, so root gets
// the immutable flag instead. False when this file system allows neither.
bool lockFile(const QString& path) {
  // Deleting a file needs write access to its folder, so the folder loses it, not the file.
  if (geteuid() != 0) return QFile::setPermissions(QFileInfo(path).path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  return QProcess::execute("chattr", {"+i", path}) == 0;
}
void unlockFile(const QString& path) {
  if (geteuid() != 0) QFile::setPermissions(QFileInfo(path).path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  else QProcess::execute("chattr", {"-i", path});
}

TEST(LmStudioPartials, ClearingReportsWhatCouldNotGo) {
  QTemporaryDir home;
  const QString models = home.path() + "/.lmstudio/models";
  writeFile(models + "/qwen/q7/a.part");
  // In a folder of its own, since the lock may work on the folder and a.part must stay deletable.
  writeFile(models + "/qwen/q7/locked/b.part");
  writeFile(models + "/qwen/other/c.part");
  const QString locked = models + "/qwen/q7/locked/b.part";
  if (!lockFile(locked)) GTEST_SKIP() << "this file system cannot lock a file";

  // The id differs from the folder names in case and must still match them.
  const auto result = clearPartialDownloads(environmentOf({{"HOME", home.path()}}), "Qwen/Q7");
  // Unlocked at once, or the temporary folder could not delete its tree at the end.
  unlockFile(locked);
  EXPECT_TRUE(result.supported);
  EXPECT_EQ(result.removed, QStringList{models + "/qwen/q7/a.part"});
  EXPECT_EQ(result.left, QStringList{locked});
  EXPECT_TRUE(QFile::exists(models + "/qwen/other/c.part"));
  // A file that is already gone counts as deleted.
  EXPECT_TRUE(deleteFileIfPresent(models + "/qwen/q7/never-there.part"));
}

} // namespace
} // namespace corvane::runtimes
