/*
 * Runs the folder scan on a worker and checks its three outcomes: data, a refusal with a reason,
 * or cancelled. The cases that stop a scan use a counting file system, which shows how much was
 * still read after the stop.
 */
#include "analysis/engine/project/folder_scan_task.h"

#include "analysis/engine/folder/local_file_system.h"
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

// The sample project gives the full data, with the secret files listed by their path inside the
// project. The image folder is scanned without a cancel token and is refused as "empty".
TEST(FolderScanTaskTest, TheWorkerScanGivesWhatTheWalkFound) {
  const testing::SampleProject sample;
  const FolderScanOutcome outcome =
      test::awaitTask(scanProjectFolderOnWorker(sample.project.root(), localFileSystem(), CancelToken::create()));
  ASSERT_TRUE(std::holds_alternative<FolderScanData>(outcome));
  const auto& data = std::get<FolderScanData>(outcome);
  EXPECT_EQ(data.survey.filesRead, 12);
  EXPECT_EQ(data.samples.secret, (QStringList{".env", "id_rsa", "home/.docker/config.json"}));
  EXPECT_EQ(data.subprojects.size(), 2u);

  testing::ProjectFixture images;
  images.write("a.png", "png");
  const FolderScanOutcome empty = test::awaitTask(scanProjectFolderOnWorker(images.root(), localFileSystem(), nullptr));
  ASSERT_TRUE(std::holds_alternative<FolderScanRefused>(empty));
  EXPECT_EQ(std::get<FolderScanRefused>(empty).reason, "empty");
}

TEST(FolderScanTaskTest, TheDialogStaysLiveDuringASlowReadAndACancelEndsTheScan) {
  const testing::SampleProject sample;
  auto disk = std::make_shared<CountingFileSystem>(localFileSystem());
  auto stop = CancelToken::create();
  // The hold comes before the scan starts, so that its first read is sure to wait.
  disk->holdReads();
  QCoro::Task<FolderScanOutcome> scanning = scanProjectFolderOnWorker(sample.project.root(), disk, stop);
  disk->waitForHeldRead();
  bool timerRan = false;
  QTimer::singleShot(10ms, [&] { timerRan = true; });
  EXPECT_TRUE(test::waitUntil([&] { return timerRan; }, 5s));
  // Counted while a read is held and before the cancel, so a scan that went on to further files
  // would exceed it.
  const int readsWhenStopped = disk->reads();
  stop->cancel("closed");
  disk->releaseReads();
  EXPECT_TRUE(std::holds_alternative<FolderScanCancelled>(test::awaitTask(std::move(scanning))));
  EXPECT_LE(disk->reads(), readsWhenStopped + 1);  // at most the read that was already under way
}

TEST(FolderScanTaskTest, AScanStoppedBeforeItStartsTouchesNothing) {
  const testing::SampleProject sample;
  auto disk = std::make_shared<CountingFileSystem>(localFileSystem());
  auto stop = CancelToken::create();
  // Cancelled before the scan is created, so even listing the root would show up in the call
  // count.
  stop->cancel("closed");
  EXPECT_TRUE(std::holds_alternative<FolderScanCancelled>(
      test::awaitTask(scanProjectFolderOnWorker(sample.project.root(), disk, stop))));
  EXPECT_EQ(disk->calls(), 0);
}

} // namespace
} // namespace corvane
