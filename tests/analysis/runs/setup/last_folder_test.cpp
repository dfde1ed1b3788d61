/*
 * Checks how the last analysed folder is stored in and read back from the settings file. The cases
 * store JSON through SealedSettings, then run readLastFolder or saveLastFolder on its tracked
 * settings and wait with awaitTask. The remaining ones cover a file whose keys are gone and a save
 * that overlaps with PaceStore writes to the same file.
 */
#include "analysis/engine/run/pace_store.h"
#include "analysis/runs/setup/last_folder.h"
#include "support/await_task.h"
#include "support/captured_log.h"
#include "support/sealed_settings.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

class LastFolderTest : public ::testing::Test {
 protected:
  SealedSettings settings;
};

TEST_F(LastFolderTest, OnlyANonEmptyTextIsALastFolder) {
  const struct {
    json stored;
    std::optional<QString> folder;
  } cases[] = {
      {json::object(), std::nullopt},
      {json{{"code_analysis_last_folder", ""}}, std::nullopt},
      {json{{"code_analysis_last_folder", 42}}, std::nullopt},
      {json{{"code_analysis_last_folder", json::array({"/p"})}}, std::nullopt},
      {json{{"code_analysis_last_folder", "/home/ann/shop"}}, QStringLiteral("/home/ann/shop")},
  };
  // The stored value has to be a string with content: 42 and the array ["/p"] both read as
  // nullopt, just as an absent key does, and none of them raises an error.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.dump());
    settings.store(c.stored);
    EXPECT_EQ(awaitTask(readLastFolder(settings.tracked)), c.folder);
  }
}

TEST_F(LastFolderTest, ReadingWritesNothingAndALockedFileReadsAsNoFolder) {
  EXPECT_EQ(awaitTask(readLastFolder(settings.tracked)), std::nullopt);
  EXPECT_FALSE(settings.written()) << "a read never creates the settings file";
  settings.store(json{{"code_analysis_last_folder", "/p"}});
  // The file still holds "/p" here, so the nullopt that follows comes from the forgotten keys and
  // not from missing data.
  settings.keys.forget();
  EXPECT_EQ(awaitTask(readLastFolder(settings.tracked)), std::nullopt);
}

TEST_F(LastFolderTest, ASaveRacingAPaceRecordKeepsBothKeysAndTheOthers) {
  settings.store(json{{"theme", "dark"}, {"code_analysis_last_folder", "/old"}});
  PaceStore pace(settings.tracked);
  // QCoro tasks start when called, so all three are under way before the first is awaited.
  // Awaiting each one in turn would take the overlap out of the test.
  QCoro::Task<std::optional<PaceRecord>> recording = pace.record({RequestStats{.elapsed = 4'000ms}}, "qwen3:8b", "ollama");
  QCoro::Task<> saving = saveLastFolder(settings.tracked, QStringLiteral("/home/ann/shop"));
  QCoro::Task<std::optional<PaceRecord>> again = pace.record({RequestStats{.elapsed = 2'000ms}}, "qwen3:8b", "ollama");
  awaitTask(std::move(recording));
  awaitTask(std::move(saving));
  awaitTask(std::move(again));

  const json stored = settings.map();
  EXPECT_EQ(stored["code_analysis_last_folder"], "/home/ann/shop");
  EXPECT_EQ(stored["theme"], "dark");
  // The pace entry is keyed by runtime and model joined with a bar. Two records of one request
  // each must add up to 2 samples.
  const std::optional<PaceRecord> kept = PaceRecord::fromJson(stored["code_analysis_pace"]["ollama|qwen3:8b"]);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->samples, 2) << "neither pace write was lost to the folder's";
  EXPECT_EQ(awaitTask(readLastFolder(settings.tracked)), QStringLiteral("/home/ann/shop"));
}

TEST_F(LastFolderTest, ASaveThatFailsIsLoggedAndGoesNoFurther) {
  capturedLog();  // lines reach the captured log only once it is open
  settings.keys.forget();
  EXPECT_NO_THROW(awaitTask(saveLastFolder(settings.tracked, QStringLiteral("/home/ann/shop"))));
  EXPECT_TRUE(capturedLog().contains("[code-analysis] the last folder could not be saved"));
  EXPECT_FALSE(capturedLog().contains("/home/ann/shop")) << "the folder is never logged";
}

} // namespace
} // namespace corvane::test
