/*
 * Tests the check of a chosen project folder, the resolving of its real path and the texts for its
 * problems. Most cases run against a temporary tree on the real disk. Failures and hangs that a
 * disk cannot be made to show on demand come from ScriptedFileSystem, which runs a hook before a
 * question and otherwise passes it on. The checks return tasks, which the tests finish with
 * awaitTask.
 */
#include "analysis/engine/folder/local_file_system.h"
#include "analysis/runs/setup/project_folder_check.h"
#include "app/log/errors.h"
#include "support/await_task.h"
#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <future>
#include <stdexcept>

namespace corvane::test {
namespace {

// The disk, but for one question that the test makes fail or hold.
class ScriptedFileSystem final : public ProjectFileSystem {
 public:
  // Does nothing unless a test replaces it. A hook that throws makes the question fail, and one
  // that blocks makes it hang; in both cases the disk is not reached. Hooks have to be set before
  // the check starts, as it may call them from another thread.
  std::function<void()> beforeKind = [] {};
  std::function<void()> beforeList = [] {};

  QString resolve(const QString& path) const override { return disk_->resolve(path); }
  FsKind kind(const QString& path) const override {
    beforeKind();
    return disk_->kind(path);
  }
  std::int64_t size(const QString& path) const override { return disk_->size(path); }
  FileBytes readBytes(const QString& path, std::int64_t limit) const override { return disk_->readBytes(path, limit); }
  std::vector<DirectoryEntry> list(const QString& path) const override {
    beforeList();
    return disk_->list(path);
  }
  std::optional<std::int64_t> modifiedMs(const QString& path) const override { return disk_->modifiedMs(path); }

 private:
  std::shared_ptr<const ProjectFileSystem> disk_ = localFileSystem();
};

class ProjectFolderCheckTest : public ::testing::Test {
 protected:
  // Builds one entry for each outcome: a folder with a source file, an empty folder, a link to a
  // folder, a link to a file and a link whose target "gone" is not created. The tests also use
  // "gone" directly as a missing path.
  ProjectFolderCheckTest() {
    QDir(root.path()).mkpath("project/src");
    QFile file(root.filePath("project/src/main.cpp"));
    file.open(QIODevice::WriteOnly);
    file.write("int main() {}\n");
    file.close();
    QDir(root.path()).mkpath("empty");
    QFile::link(root.filePath("project"), root.filePath("to-project"));
    QFile::link(root.filePath("project/src/main.cpp"), root.filePath("to-file"));
    QFile::link(root.filePath("gone"), root.filePath("to-nothing"));
  }

  // Takes a name relative to the temporary root and waits for the result, so an exception from the
  // check comes out here.
  std::optional<RepoFolderProblem> check(const QString& name, std::shared_ptr<const ProjectFileSystem> fileSystem = localFileSystem()) {
    return awaitTask(validateProjectFolder(root.filePath(name), std::move(fileSystem)));
  }

  QTemporaryDir root;
};

// Links are judged by where they lead: "to-file" is reported as a file, and "to-nothing" as
// missing although the link itself exists. An empty folder is accepted, since having something to
// analyse is not part of this check.
TEST_F(ProjectFolderCheckTest, FoldersAndLinksToFoldersPassEverythingElseNamesItsProblem) {
  const struct {
    const char* name;
    std::optional<RepoFolderProblem> problem;
  } cases[] = {
      {"project", std::nullopt},
      {"empty", std::nullopt},
      {"to-project", std::nullopt},
      {"project/src/main.cpp", RepoFolderProblem::notADirectory},
      {"to-file", RepoFolderProblem::notADirectory},
      {"gone", RepoFolderProblem::missing},
      {"to-nothing", RepoFolderProblem::missing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(check(c.name), c.problem);
  }
}

// The type of the exception decides. A FileSystemException becomes unreadable, whether it comes
// from listing (EACCES) or from asking for the kind (EIO). Anything else, such as logic_error, is
// passed on, so a programming mistake is not shown to the user as a permission problem.
TEST_F(ProjectFolderCheckTest, AFolderWhoseListingFailsIsUnreadableAndOtherFailuresReachTheCaller) {
  auto denied = std::make_shared<ScriptedFileSystem>();
  denied->beforeList = [] { throw FileSystemException(QStringLiteral("The folder cannot be listed."), EACCES); };
  EXPECT_EQ(check("project", denied), RepoFolderProblem::unreadable);
  EXPECT_EQ(check("to-project", denied), RepoFolderProblem::unreadable);

  auto kindFails = std::make_shared<ScriptedFileSystem>();
  kindFails->beforeKind = [] { throw FileSystemException(QStringLiteral("The disk went away."), EIO); };
  EXPECT_EQ(check("project", kindFails), RepoFolderProblem::unreadable);

  auto broken = std::make_shared<ScriptedFileSystem>();
  broken->beforeKind = [] { throw std::logic_error("not a file-system failure"); };
  EXPECT_THROW(check("project", broken), std::logic_error);
}

TEST_F(ProjectFolderCheckTest, TheCheckRunsOffTheUiThreadWhileTheDiskHangs) {
  auto held = std::make_shared<ScriptedFileSystem>();
  std::promise<void> release;
  // Shared, because a std::function needs a callable that can be copied, and a plain future cannot
  // be.
  std::shared_future<void> released = release.get_future().share();
  held->beforeKind = [released] { released.wait(); };

  QCoro::Task<std::optional<RepoFolderProblem>> checking = validateProjectFolder(root.filePath("project"), held);
  bool ticked = false;
  // The timer can fire only if this thread's event loop keeps turning, so the tick shows that the
  // blocked question is being asked on another thread.
  QTimer::singleShot(10, [&] { ticked = true; });
  EXPECT_TRUE(waitUntil([&] { return ticked; }, std::chrono::seconds(5))) << "the UI thread is not blocked";
  EXPECT_FALSE(checking.isReady());
  // Has to come before the task is awaited: the check stays blocked in the hook until then, so the
  // wait could not end.
  release.set_value();
  EXPECT_EQ(awaitTask(std::move(checking)), std::nullopt);
}

TEST_F(ProjectFolderCheckTest, TheRealPathFollowsLinksAndIsNoneForAPathThatLeadsNowhere) {
  // The expected path is made canonical as well, because the temporary directory may itself lie
  // below a link.
  const QString real = QFileInfo(root.filePath("project")).canonicalFilePath();
  EXPECT_EQ(awaitTask(realPathOfFolder(root.filePath("to-project"), localFileSystem())), real);
  // Dots are resolved too: project/./src/.. goes into src and back out, which leaves the project
  // folder.
  EXPECT_EQ(awaitTask(realPathOfFolder(root.filePath("project/./src/.."), localFileSystem())), real);
  EXPECT_EQ(awaitTask(realPathOfFolder(root.filePath("to-nothing"), localFileSystem())), std::nullopt);
  EXPECT_EQ(awaitTask(realPathOfFolder(root.filePath("gone"), localFileSystem())), std::nullopt);
}

// Covers pickerFailed as well, which none of the folder checks above produces.
TEST(FolderProblemTextTest, EachProblemHasItsLineAndName) {
  const struct {
    RepoFolderProblem problem;
    const char* name;
    const char* text;
  } cases[] = {
      {RepoFolderProblem::missing, "missing", "This folder no longer exists. Choose another one."},
      {RepoFolderProblem::notADirectory, "notADirectory", "That is a file, not a folder. Choose a folder."},
      {RepoFolderProblem::unreadable, "unreadable",
       "The app is not allowed to read this folder. Check its permissions, or choose another one."},
      {RepoFolderProblem::pickerFailed, "pickerFailed", "The folder chooser could not be opened on this system."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(enumName(c.problem), c.name);
    EXPECT_EQ(folderProblemText(c.problem), c.text);
  }
}

} // namespace
} // namespace corvane::test
