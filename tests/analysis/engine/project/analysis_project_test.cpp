/*
 * Prepares analysis projects on real temporary folders and checks when the folder is walked,
 * shared, stopped or refused. The file system is wrapped in one that counts calls and can hold a
 * read, which lets a case act while a walk is under way. A successful preparation leaves a sandbox
 * and a survey on the project, and later preparations reuse them.
 */
#include "analysis/engine/folder/local_file_system.h"
#include "analysis/engine/project/analysis_project.h"
#include "support/await_task.h"
#include "support/wait_until.h"
#include "counting_file_system.h"
#include "project_fixture.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace corvane {
namespace {

using namespace std::chrono_literals;
using testing::CountingFileSystem;
using testing::ProjectFixture;

class AnalysisProjectTest : public ::testing::Test {
 protected:
  // Two files in nested folders make three folders to list, the root, src and src/b, and two files
  // to read. The counts in the cases rest on this.
  AnalysisProjectTest() {
    fixture.write("src/a.ts", "a\n");
    fixture.write("src/b/c.ts", "c\n");
    disk = std::make_shared<CountingFileSystem>(localFileSystem());
  }

  // The projects of a case share one disk, so its counts run on from one project to the next.
  AnalysisProject projectWith(std::int64_t readBudget = 49'152) { return {fixture.root(), disk, true, readBudget, 600s}; }

  ProjectFixture fixture;
  std::shared_ptr<CountingFileSystem> disk;
};

TEST_F(AnalysisProjectTest, TwoPreparationsAtOnceWalkOnce) {
  AnalysisProject project = projectWith();
  // Both preparations are started before either is awaited, so the second arrives while the first
  // is unfinished. The lambda has a name because its coroutine uses the captures after a
  // suspension and the lambda must outlive it.
  auto both = [&]() -> QCoro::Task<std::pair<ProjectPrepareOutcome, ProjectPrepareOutcome>> {
    auto first = project.prepare(CancelToken::create());
    auto second = project.prepare(CancelToken::create());
    ProjectPrepareOutcome a = co_await first;
    ProjectPrepareOutcome b = co_await second;
    co_return std::pair{a, b};
  };
  const auto [first, second] = test::awaitTask(both());
  EXPECT_TRUE(first.ready());
  EXPECT_TRUE(second.ready());
  EXPECT_EQ(disk->lists(), 3);  // the root, src and src/b, once each
  ASSERT_NE(project.sandbox(), nullptr);
  EXPECT_EQ(project.survey()->filesRead, 2);
  // A preparation after the walk has finished adds no listing either.
  EXPECT_TRUE(test::awaitTask(project.prepare(nullptr)).ready());
  EXPECT_EQ(disk->lists(), 3);
  EXPECT_EQ(project.name(), fixture.root().section('/', -1));
}

TEST_F(AnalysisProjectTest, AStopDuringTheFirstWalkLeavesItUnpreparedAndTheNextWalksAgain) {
  AnalysisProject project = projectWith();
  auto stop = CancelToken::create();
  // Reads are held before the preparation starts, and the stop comes while one is waiting. If the
  // reads were released before the cancel, the walk could finish first.
  disk->holdReads();
  auto preparing = project.prepare(stop);
  disk->waitForHeldRead();
  stop->cancel("analysis stopped");
  disk->releaseReads();
  EXPECT_EQ(test::awaitTask(std::move(preparing)).refusal, "cancelled");
  EXPECT_EQ(project.sandbox(), nullptr);
  const int listsAfterStop = disk->lists();
  EXPECT_TRUE(test::awaitTask(project.prepare(CancelToken::create())).ready());
  // More listings show that the stopped walk was not kept as a result: the second preparation goes
  // to the disk again.
  EXPECT_GT(disk->lists(), listsAfterStop);
  EXPECT_EQ(project.survey()->filesRead, 2);
}

TEST_F(AnalysisProjectTest, TheEventLoopRunsWhileTheFileSystemHoldsARead) {
  AnalysisProject project = projectWith();
  disk->holdReads();
  auto preparing = project.prepare(CancelToken::create());
  disk->waitForHeldRead();
  bool timerRan = false;
  // The timer can fire only if the event loop runs, so a walk that blocked this thread would fail
  // the case.
  QTimer::singleShot(10ms, [&] { timerRan = true; });
  EXPECT_TRUE(test::waitUntil([&] { return timerRan; }, 5s));
  EXPECT_EQ(project.sandbox(), nullptr);
  // Without the release the walk would stay in its held read and the await below would not end.
  disk->releaseReads();
  EXPECT_TRUE(test::awaitTask(std::move(preparing)).ready());
}

TEST_F(AnalysisProjectTest, RefusalsNameTheirReason) {
  // 24,576 bytes is the smallest budget accepted; one byte less is refused as "window".
  EXPECT_EQ(test::awaitTask(projectWith(24'575).prepare(nullptr)).refusal, "window");
  EXPECT_TRUE(test::awaitTask(projectWith(24'576).prepare(nullptr)).ready());
  EXPECT_EQ(test::awaitTask(AnalysisProject::defaults()->prepare(nullptr)).refusal, "folder");
  auto stopped = CancelToken::create();
  stopped->cancel("stopped");
  // A token cancelled beforehand must keep the preparation from making a single file system call.
  const int callsBefore = disk->calls();
  EXPECT_EQ(test::awaitTask(projectWith().prepare(stopped)).refusal, "cancelled");
  EXPECT_EQ(disk->calls(), callsBefore);

  // A folder with nothing but an image is refused as "empty", while a path that doesn't exist gets
  // "folder", the same reason as no chosen folder.
  ProjectFixture images;
  images.write("logo.png", "png");
  AnalysisProject imagesOnly(images.root(), localFileSystem(), true, 49'152, 600s);
  EXPECT_EQ(test::awaitTask(imagesOnly.prepare(nullptr)).refusal, "empty");
  AnalysisProject gone(images.path("gone"), localFileSystem(), true, 49'152, 600s);
  EXPECT_EQ(test::awaitTask(gone.prepare(nullptr)).refusal, "folder");
}

// The root entry names the folder the sandbox resolved, the chosen one before that.
TEST_F(AnalysisProjectTest, TheRootEntryNamesTheProjectUnderItsLens) {
  fixture.mkdir("shop-api");
  fixture.write("shop-api/src/a.ts", "a\n");
  fixture.link("shop-link", "shop-api");
  // The trailing slash must not leave the name empty: before the preparation the title uses the
  // link's name, shop-link.
  AnalysisProject project(fixture.path("shop-link/"), disk, true, 49'152, 600s, AnalysisLens::datamodel);
  EXPECT_EQ(project.rootEntry().title, "shop-link \u2014 Data model");
  ASSERT_TRUE(test::awaitTask(project.prepare(nullptr)).ready());

  // Fetched again after the preparation, because the link has now been resolved and the title
  // changes to shop-api.
  const ExpansionTarget root = project.rootEntry();
  EXPECT_EQ(root.key, "root");
  EXPECT_EQ(root.kind, lensInfo(AnalysisLens::datamodel).levelKinds.first());
  EXPECT_EQ(root.level, 0);
  EXPECT_EQ(root.title, "shop-api \u2014 Data model");
  EXPECT_EQ(project.name(), "shop-api");
  EXPECT_TRUE(root.ancestors.empty());
  EXPECT_TRUE(root.siblingKeys.isEmpty());
  EXPECT_TRUE(root.evidenceHints.isEmpty());
}

} // namespace
} // namespace corvane
