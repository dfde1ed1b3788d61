/*
 * Checks how PaceStore keeps the average seconds per request of a model in the settings, under
 * "code_analysis_pace" with keys such as "ollama|qwen3:8b". The tests seed the settings with raw
 * JSON, record the requests of a session, and compare the returned record with what is stored. A
 * record blends the stored average with the new timed requests, and writes that overlap must not
 * lose one another's changes.
 */
#include "analysis/engine/run/pace_store.h"

#include "support/await_task.h"
#include "support/sealed_settings.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvane::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Sets nothing but the duration; the tests use 0 ms for a request that was not timed.
QList<RequestStats> requestsOf(std::initializer_list<std::chrono::milliseconds> durations) {
  QList<RequestStats> requests;
  for (const auto duration : durations) requests.append(RequestStats{.elapsed = duration});
  return requests;
}

// `settings` is declared first because `pace` is built from its `tracked` member; members are
// built in this order and destroyed in reverse.
class PaceStoreTest : public ::testing::Test {
 protected:
  SealedSettings settings;
  PaceStore pace{settings.tracked};
};

TEST_F(PaceStoreTest, AStoredPaceOfManySamplesWeighsAsFiftyAgainstTheNewRequests) {
  settings.store(json{{"code_analysis_pace", {{"ollama|qwen3:8b", {{"seconds", 10.0}, {"samples", 80}}}}}, {"theme", "dark"}});
  // The stray spaces around the two names are deliberate: the entry must still be found under
  // "ollama|qwen3:8b".
  const std::optional<PaceRecord> recorded = awaitTask(pace.record(requestsOf({20'000ms, 0ms}), " qwen3:8b", "ollama "));
  ASSERT_TRUE(recorded);
  // 520 / 51 is about 10.2 seconds. The limit of 50 applies to the weight alone: the stored count
  // goes on from 80 to 81.
  EXPECT_DOUBLE_EQ(recorded->seconds, (10.0 * 50 + 20.0) / 51);
  EXPECT_EQ(recorded->samples, 81) << "the untimed request does not count";
  const std::optional<PaceRecord> read = awaitTask(pace.read("qwen3:8b", "ollama"));
  ASSERT_TRUE(read);
  EXPECT_DOUBLE_EQ(read->seconds, recorded->seconds);
  EXPECT_EQ(settings.map()["theme"], "dark") << "other settings stay";
}

TEST_F(PaceStoreTest, ASessionWithoutTimedRequestsStoresNothing) {
  EXPECT_FALSE(awaitTask(pace.record(requestsOf({0ms, 0ms}), "qwen3:8b", "ollama")));
  // Without a timed request even the empty table is not created.
  EXPECT_FALSE(settings.map().contains("code_analysis_pace"));
  settings.store(json{{"code_analysis_pace", {{"ollama|qwen3:8b", {{"seconds", 3.0}, {"samples", 2}}}}}});
  // An empty list counts like one of untimed requests: nothing is added, so the two stored samples
  // come back.
  const std::optional<PaceRecord> kept = awaitTask(pace.record({}, "qwen3:8b", "ollama"));
  ASSERT_TRUE(kept) << "the stored pace is given back";
  EXPECT_EQ(kept->samples, 2);
}

TEST_F(PaceStoreTest, BadEntriesReadAsNoneAndARecordStartsAfresh) {
  // Zero or negative seconds, zero samples, an entry that is no object, and a table that is an
  // array.
  const std::vector<json> stored = {
      json{{"code_analysis_pace", {{"ollama|m", {{"seconds", 0}, {"samples", 4}}}}}},
      json{{"code_analysis_pace", {{"ollama|m", {{"seconds", -2.5}, {"samples", 4}}}}}},
      json{{"code_analysis_pace", {{"ollama|m", {{"seconds", 2.5}, {"samples", 0}}}}}},
      json{{"code_analysis_pace", {{"ollama|m", "fast"}}}},
      json{{"code_analysis_pace", json::array({1, 2})}},
  };
  for (const json& value : stored) {
    SCOPED_TRACE(value.dump());
    settings.store(value);
    EXPECT_FALSE(awaitTask(pace.read("m", "ollama")));
    const std::optional<PaceRecord> recorded = awaitTask(pace.record(requestsOf({3'000ms, 5'000ms}), "m", "ollama"));
    ASSERT_TRUE(recorded);
    // The mean of 3 and 5 seconds over two samples. Had the entry with -2.5 seconds and 4 samples
    // been counted, both numbers would differ.
    EXPECT_DOUBLE_EQ(recorded->seconds, 4.0);
    EXPECT_EQ(recorded->samples, 2);
  }
}

TEST_F(PaceStoreTest, SessionsEndingTogetherKeepEveryEntryEverySampleAndTheOtherKeys) {
  settings.store(json{{"code_analysis_pace", {{"ollama|a", {{"seconds", 10.0}, {"samples", 1}}}}}});
  // All four writes are started before the first is awaited, so they overlap. Each changes a part
  // of the same settings, and one that wrote back an outdated copy would wipe out another's entry,
  // sample or key.
  QCoro::Task<std::optional<PaceRecord>> first = pace.record(requestsOf({10'000ms}), "a", "ollama");
  QCoro::Task<std::optional<PaceRecord>> other = pace.record(requestsOf({2'000ms}), "b", "ollama");
  QCoro::Task<> folder = settings.tracked.writeKeyTracked("code_analysis_last_folder", "/projects/shop");
  QCoro::Task<std::optional<PaceRecord>> second = pace.record(requestsOf({10'000ms, 10'000ms}), "a", "ollama");
  awaitTask(std::move(first));
  awaitTask(std::move(other));
  awaitTask(std::move(folder));
  awaitTask(std::move(second));

  const json stored = settings.map();
  EXPECT_EQ(stored["code_analysis_last_folder"], "/projects/shop");
  const std::optional<PaceRecord> a = PaceRecord::fromJson(stored["code_analysis_pace"]["ollama|a"]);
  const std::optional<PaceRecord> b = PaceRecord::fromJson(stored["code_analysis_pace"]["ollama|b"]);
  ASSERT_TRUE(a && b);
  // One stored sample, one from the first session and two from the second. All of them last 10
  // seconds, so the average is 10 whichever session is written first.
  EXPECT_EQ(a->samples, 4) << "both sessions of one model count";
  EXPECT_DOUBLE_EQ(a->seconds, 10.0);
  EXPECT_EQ(b->samples, 1);
}

} // namespace
} // namespace corvane::test
