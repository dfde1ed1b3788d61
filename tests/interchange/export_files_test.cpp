/*
 * Follows an export from a map's title to a file on disk: names are cleaned and made unique,
 * sheets become files, and bytes are written whole or not at all. The disk tests share a fixture
 * that gives each of them a fresh temporary folder. A scripted picker stands in for the dialogs:
 * its answers are set before a call, and what it was asked is read afterwards.
 */
#include "app/log/errors.h"
#include "file_helpers.h"
#include "support/await_task.h"
#include "interchange/backup_files.h"
#include "interchange/file_names.h"
#include "interchange/file_save_service.h"
#include "interchange/folder_export_service.h"
#include "interchange/freeplane/freeplane_writer.h"
#include "interchange/whole_file_write.h"
#include "rich_map.h"
#include "scripted_file_picker.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace corvane {
namespace {

using test::awaitTask;
using test::ScriptedFilePicker;

using test::readFile;
using test::writeFile;

TEST(FileNamesTest, SanitizeFileName) {
  const QString hundred = QString(100, u'a');
  // The emoji takes two UTF-16 units, at indexes 79 and 80, so a plain cut at 80 would keep half
  // of it. The whole character has to go, which leaves 79 letters.
  const QString surrogateAt80 = QString(79, u'a') + QStringLiteral("😀") + QStringLiteral("tail");
  // Titles with the names they must give. A title with nothing left after trimming falls back to a
  // fixed name. In the last case the cut at 80 leaves 79 letters and a space, and that space is
  // dropped as well.
  const std::pair<QString, QString> cases[] = {
      {QStringLiteral("\\/:*?\"<>|"), QStringLiteral("---------")},
      {QStringLiteral("\x01\x08\x0e\x1f\x7f"), QStringLiteral("-----")},
      {QStringLiteral(" \t\n\u00a0\u2003 "), QStringLiteral("corvane")},
      {QString(), QStringLiteral("corvane")},
      {QStringLiteral("Plan: Q1"), QStringLiteral("Plan- Q1")},
      {QStringLiteral("..\\..\\etc/passwd"), QStringLiteral("..-..-etc-passwd")},
      {QStringLiteral("  a \t\r\n b\u3000c  "), QStringLiteral("a b c")},
      {hundred, QString(80, u'a')},
      {surrogateAt80, QString(79, u'a')},
      {QString(79, u'a') + QStringLiteral(" b"), QString(79, u'a')},
  };
  for (const auto& [title, name] : cases) EXPECT_EQ(sanitizeFileName(title), name) << title.toStdString();
}

TEST(FileNamesTest, UniqueNamesIgnoreLetterCaseWithinARun) {
  QSet<QString> used;
  EXPECT_EQ(uniqueExportFileName("T", used), "T.mm");
  EXPECT_EQ(uniqueExportFileName("t", used), "t (2).mm");
  EXPECT_EQ(uniqueExportFileName("T", used), "T (3).mm");
  // The second call already took this name in lower case, so a title that itself ends in a number
  // gets another number after it.
  EXPECT_EQ(uniqueExportFileName("T (2)", used), "T (2) (2).mm");
}

// Sheet and root ids are built from the map's id ("a" gives "as" and "ar"), so several such maps
// can go into one export without sharing ids.
MapDocument oneSheetMap(const QString& id, const QString& title) {
  MapDocument document;
  document.id = id;
  document.title = title;
  document.sheets = {{id + "s", id, "S", id + "r", 0}};
  document.nodes = {test::plainNode(id + "r", id + "s", std::nullopt, "Root")};
  return document;
}

TEST(BackupFilesTest, EverySheetInDisplayOrderUnderAUniqueName) {
  MapDocument twoSheets = oneSheetMap("m2", "Plan");
  // Listed with display order 9 before 1, so the expected order, S1 then S2, can only come from
  // sorting.
  twoSheets.sheets = {{"late", "m2", "S2", "r2", 9}, {"early", "m2", "S1", "r1", 1}};
  twoSheets.nodes = {test::plainNode("r2", "late", std::nullopt, "Two"), test::plainNode("r1", "early", std::nullopt, "One")};
  const QList<BackupFile> files = buildFolderExportFiles({oneSheetMap("a", "T"), oneSheetMap("b", "t"), twoSheets});
  QStringList names;
  for (const BackupFile& file : files) names << file.fileName;
  EXPECT_EQ(names, QStringList({"T.mm", "t (2).mm", "Plan - S1.mm", "Plan - S2.mm"}));
  EXPECT_EQ(files[2].bytes, writeFreeplaneSheet(twoSheets, "early").toUtf8());

  MapDocument broken = oneSheetMap("c", "Broken");
  // The sheet's root node is now missing, and that has to fail the whole export although the first
  // map is sound.
  broken.nodes.clear();
  EXPECT_THROW(buildFolderExportFiles({oneSheetMap("a", "T"), broken}), ArgumentError);
}

class WholeFileWriteTest : public ::testing::Test {
 protected:
  // Lists hidden entries and folders too, so a leftover temporary file would show up.
  QStringList entries() const { return QDir(folder.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden); }
  QTemporaryDir folder;
};

TEST_F(WholeFileWriteTest, AnUnwritablePathLeavesNoFileBehind) {
  writeFile(folder.filePath("plain"), "x");
  // A plain file stands where the path needs a folder, so this fails for any user, whatever the
  // permissions.
  EXPECT_THROW(writeWholeFile(folder.filePath("plain/inside.mm"), "bytes"), FileSystemException);
  EXPECT_EQ(entries(), QStringList{"plain"});
}

TEST_F(WholeFileWriteTest, AWriteCutShortKeepsTheOldFileWhole) {
  const QString path = folder.filePath("map.mm");
  writeFile(path, "old contents");
  // A lowered file-size limit fails the write part way, as a full disk does.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default this signal ends the process; when it is ignored, the write returns an error
  // instead.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit lowered = saved;
  // Only the soft limit is lowered, so the process may raise it again afterwards. The 64 KiB
  // written below cannot fit in 1024 bytes.
  lowered.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lowered), 0);
  // Caught by hand so that the limit and the signal handler, which hold for the whole process, are
  // restored before anything is checked.
  bool threw = false;
  try {
    writeWholeFile(path, QByteArray(64 * 1024, 'n'));
  } catch (const FileSystemException&) {
    threw = true;
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_TRUE(threw);
  EXPECT_EQ(readFile(path), "old contents");
  EXPECT_EQ(entries(), QStringList{"map.mm"});
}

TEST_F(WholeFileWriteTest, SaveDialogWritesEvenOverAFileOfTheSameSize) {
  ScriptedFilePicker picker;
  FileSaveService saving(picker);
  const QString path = folder.filePath("T.mm");
  // Four bytes, like the new contents, so a check by size alone would miss the change.
  writeFile(path, "aaaa");
  picker.nextSavePath = path;
  EXPECT_EQ(awaitTask(saving.saveBytesWithDialog("bbbb", "mm", "T")), path);
  EXPECT_EQ(readFile(path), "bbbb");
  EXPECT_EQ(picker.suggestedNames, QStringList{"T.mm"});
  ASSERT_EQ(picker.lastGroups.size(), 1);
  EXPECT_EQ(picker.lastGroups[0].label, "mm");
  EXPECT_EQ(picker.lastGroups[0].extensions, QStringList{"mm"});

  // An empty answer stands for a cancelled dialog: no path comes back and the file keeps its
  // contents.
  picker.nextSavePath.reset();
  EXPECT_EQ(awaitTask(saving.saveBytesWithDialog("cccc", "mm", "T")), std::nullopt);
  EXPECT_EQ(readFile(path), "bbbb");
}

TEST_F(WholeFileWriteTest, ChooseExportFolderAsksBeforeReplacingAndCanPickAgain) {
  ScriptedFilePicker picker;
  FolderExportService service(picker);
  QTemporaryDir other;
  writeFile(folder.filePath("b.mm"), "x");
  writeFile(folder.filePath("a.mm"), "x");
  // Used in order: the first answer sends the service back to the picker, the second accepts the
  // same folder.
  QList<std::optional<ReplaceFilesAnswer>> answers{ReplaceFilesAnswer::otherFolder, ReplaceFilesAnswer::replace};
  QList<QStringList> asked;
  const auto ask = [&](QString, QStringList existing) -> QCoro::Task<std::optional<ReplaceFilesAnswer>> {
    asked << existing;
    co_return answers.takeFirst();
  };
  const auto shown = [] { return true; };
  const QStringList names{"a.mm", "new.mm", "b.mm"};

  picker.folders = {folder.path(), folder.path()};
  EXPECT_EQ(awaitTask(service.chooseExportFolder(shown, names, ask)), folder.path());
  // Only names already in the folder are asked about, in the order of `names`, so new.mm is left
  // out.
  EXPECT_EQ(asked, QList<QStringList>({{"a.mm", "b.mm"}, {"a.mm", "b.mm"}}));
  EXPECT_EQ(picker.folderLabels, QStringList({"Export here", "Export here"}));

  picker.folders = {other.path()};
  EXPECT_EQ(awaitTask(service.chooseExportFolder(shown, names, ask)), other.path());
  // The other folder is empty, so no question is asked and the count stays at 2.
  EXPECT_EQ(asked.size(), 2);

  answers = {std::nullopt};
  picker.folders = {folder.path()};
  EXPECT_EQ(awaitTask(service.chooseExportFolder(shown, names, ask)), std::nullopt);
  picker.folders = {std::nullopt};
  EXPECT_EQ(awaitTask(service.chooseExportFolder(shown, names, ask)), std::nullopt);
  picker.folders = {other.path()};
  // This folder holds none of the names, so the false from `shown` is what leaves the result
  // empty.
  EXPECT_EQ(awaitTask(service.chooseExportFolder([] { return false; }, names, ask)), std::nullopt);
}

} // namespace
} // namespace corvane
