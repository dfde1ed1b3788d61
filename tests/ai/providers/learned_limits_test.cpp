/*
 * Checks how learned output ceilings and context limits are keyed, loaded, changed in memory and
 * written to the settings file. Both stores work over the fixture's tracked settings, so a test
 * can start several saves, wait until none is pending and then read the file back. An entry's key
 * ties it to a provider, an endpoint and a model. The tests of locked settings drop the master
 * key, look at what the stores do without it, and in two cases set it again to see the stored
 * limits return.
 */
#include "ai/providers/limits/context_limit_store.h"
#include "ai/providers/limits/learned_limits.h"
#include "ai/providers/limits/learned_output_limit.h"
#include "ai/providers/limits/model_limit_key.h"
#include "ai/providers/limits/output_limit_store.h"
#include "app/log/log.h"
#include "settings/ai_settings.h"
#include "support/sealed_settings.h"
#include "support/captured_log.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

namespace corvane {
// The debug lines these stores write are part of what is tested.
const char kBuildLogLevel[] = "debug";
}

using namespace corvane;

namespace {

class LearnedLimitsTest : public ::testing::Test {
 protected:
  // The result is unused: the call stands here so that it comes before the first line a test's
  // store can log.
  LearnedLimitsTest() { test::capturedLog(); }

  // Saves are started, not awaited: the settings file is read once every write has landed.
  SettingsMap savedMap() {
    // EXPECT is used because ASSERT cannot leave a function that returns a value; after a timeout
    // the failure is recorded and the map is read anyway.
    EXPECT_TRUE(test::waitUntil([&] { return sealed.tracked.pendingCount() == 0; }));
    return sealed.map();
  }

  // Being a fixture member, it outlives the stores that the test bodies build over sealed.tracked.
  test::SealedSettings sealed;
};

const QString kKey = QStringLiteral("anthropic|https://api.example.com|claude-x");

} // namespace

TEST(ModelLimitKey, JoinsProviderNormalisedEndpointAndTrimmedModel) {
  const struct {
    const char* baseUrl;
    const char* model;
    const char* expected;
  } cases[] = {
      {"https://API.Example.com/v1/", " Claude-X ", "anthropic|https://api.example.com|Claude-X"},
      {"  https://api.example.com/V1//  ", "claude-x", "anthropic|https://api.example.com|claude-x"},
      {"http://127.0.0.1:11434", "llama3:8b", "anthropic|http://127.0.0.1:11434|llama3:8b"},
      {"https://h/v1/v1", "m", "anthropic|https://h/v1|m"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(modelLimitKey(QString::fromUtf8(c.baseUrl), QString::fromUtf8(c.model), QStringLiteral("anthropic")),
              QString::fromUtf8(c.expected)) << c.baseUrl;
}

// Both bounds are inclusive: 1024 and 2'000'000 are recorded, 1023 and 2'000'001 are not. Within
// them a lower ceiling replaces a higher one, as 64'000 does after 2'000'000.
TEST_F(LearnedLimitsTest, CeilingsOutsideTheBoundsOrUnchangedAreNotRecorded) {
  OutputLimitStore store(sealed.tracked);
  const struct {
    qint64 ceiling;
    bool changed;
  } cases[] = {{1023, false}, {1024, true}, {1024, false}, {2'000'001, false}, {2'000'000, true}, {64'000, true}};
  // The rows run in order against one store, so their order matters: the second 1024 returns false
  // only because the row before it stored that value.
  for (const auto& c : cases) EXPECT_EQ(store.recordCeiling(kKey, c.ceiling), c.changed) << c.ceiling;
  EXPECT_EQ(store.entryFor(kKey), 64'000);
  EXPECT_EQ(savedMap()["ai_output_limits"], (nlohmann::json{{kKey.toStdString(), 64000}}));
  EXPECT_TRUE(test::capturedLog().contains(QStringLiteral("[limits] measured an output ceiling")));

  // Connected after the recordings, so the count covers the calls to forget alone.
  int published = 0;
  QObject::connect(&store, &OutputLimitStore::changed, [&] { ++published; });
  EXPECT_FALSE(store.forget(QStringLiteral("openai|https://other|m")));
  EXPECT_EQ(published, 0) << "forgetting a missing key publishes nothing";
  EXPECT_TRUE(store.forget(kKey));
  // Removing the last entry leaves an empty object under the name rather than no value.
  EXPECT_EQ(savedMap()["ai_output_limits"], nlohmann::json::object());
}

// Bad values are dropped one by one, not with the whole map. Of the output limits only the integer
// stays; the text "4096", 1.5 and null go. A context entry loses just its mistyped field, so the
// text "8192" goes while the 40960 beside it stays, and the entry that is a plain 7 is dropped.
TEST_F(LearnedLimitsTest, LoadsKeepOnlyWellTypedMembers) {
  sealed.store({{"ai_output_limits", {{"a", 4096}, {"b", "4096"}, {"c", 1.5}, {"d", nullptr}}},
                {"ai_context_limits",
                 {{"ollama|http://127.0.0.1:11434|q", {{"proven", 8192}, {"ceiling", 32768}, {"affordable", 16384}}},
                  {"lmstudio|http://127.0.0.1:1234|q", {{"proven", "8192"}, {"ceiling", 40960}}},
                  {"openai|https://h|m", 7}}}});
  OutputLimitStore outputs(sealed.tracked);
  test::awaitTask(outputs.load());
  EXPECT_EQ(outputs.published(), (OutputLimitStore::Limits{{"a", 4096}}));

  ContextLimitStore contexts(sealed.tracked);
  bool loaded = false;
  // The lambda is kept in a variable because the coroutine still reaches its captures through it
  // after resuming.
  auto waiting = [&]() -> QCoro::Task<> {
    co_await contexts.firstLoad();
    loaded = true;
  };
  // A QCoro task starts at the call, so this runs as far as firstLoad and waits there; the flag
  // can turn true only after the load below.
  auto waiter = waiting();
  EXPECT_FALSE(loaded);
  test::awaitTask(contexts.load());
  test::awaitTask(std::move(waiter));
  EXPECT_TRUE(loaded) << "the first load's completion reaches an awaiting caller";
  // The stored Ollama ceiling of 32768 is gone while its proven and affordable values stay. The LM
  // Studio ceiling is kept, so the dropping depends on the provider in the key.
  EXPECT_EQ(contexts.published(),
            (ContextLimitStore::Limits{{"ollama|http://127.0.0.1:11434|q", ContextLimit{8192, std::nullopt, 16384}},
                                       {"lmstudio|http://127.0.0.1:1234|q", ContextLimit{std::nullopt, 40960, std::nullopt}}}));
  EXPECT_TRUE(test::capturedLog().contains(QStringLiteral("[fit] dropping the stale Ollama ceiling")));

  sealed.store({{"ai_output_limits", nlohmann::json::array({1, 2})}});
  test::awaitTask(outputs.load());
  EXPECT_EQ(outputs.published().size(), 1) << "a stored value that is not an object leaves the store as it was";
}

// A load without the master key completes and leaves the store empty instead of throwing. That is
// no final answer: the same store is loaded again once the key is set, and then holds 64000.
TEST_F(LearnedLimitsTest, ALockedReadIsEmptyAndUnlockingBringsTheStoredLimits) {
  sealed.store({{"ai_output_limits", {{kKey.toStdString(), 64000}}}});
  sealed.keys.forget();
  OutputLimitStore store(sealed.tracked);
  test::awaitTask(store.load());
  EXPECT_TRUE(store.published().isEmpty());
  sealed.keys.set(MasterKey(QByteArray(32, '\x05')));
  test::awaitTask(store.load());
  EXPECT_EQ(store.entryFor(kKey), 64000);
  store.clear();
  EXPECT_FALSE(store.entryFor(kKey));
}

// Three saves, each of a different name, overlap on one file. If one wrote back a map read before
// another had landed, that other name would be lost; theme_mode, stored beforehand, shows that
// names nobody touches survive too.
TEST_F(LearnedLimitsTest, SavesStartedTogetherAllReachTheSettingsFile) {
  sealed.store({{"theme_mode", "dark"}});
  OutputLimitStore outputs(sealed.tracked);
  ContextLimitStore contexts(sealed.tracked);
  outputs.recordCeiling(kKey, 64000);
  contexts.commit({{"ollama|http://127.0.0.1:11434|q", ContextLimit{8192, std::nullopt, std::nullopt}}});
  auto other = sealed.tracked.writeKeyTracked("ui_text_scale", 1.25);
  test::awaitTask(std::move(other));
  const SettingsMap map = savedMap();
  EXPECT_EQ(map["ai_output_limits"], (nlohmann::json{{kKey.toStdString(), 64000}}));
  // Limits without a value are left out of the stored object, not written as null.
  EXPECT_EQ(map["ai_context_limits"], (nlohmann::json{{"ollama|http://127.0.0.1:11434|q", {{"proven", 8192}}}}));
  EXPECT_EQ(map["ui_text_scale"], 1.25);
  EXPECT_EQ(map["theme_mode"], "dark");
}

// The context store keeps a working set beside the published one. After setWorking, entryFor sees
// no ceiling, while published() and the file still hold the committed 32768. A key can be marked
// as reprobed once; the second call returns false.
TEST_F(LearnedLimitsTest, ChangesWithoutCommitAndTheReprobeKeySetStayInMemory) {
  ContextLimitStore contexts(sealed.tracked);
  const QString key = QStringLiteral("ollama|http://127.0.0.1:11434|q");
  contexts.commit({{key, ContextLimit{8192, 32768, std::nullopt}}});
  // The commit must be on disk before the working set changes, so that a write started by
  // setWorking would replace the 32768 and show up below.
  ASSERT_TRUE(test::waitUntil([&] { return sealed.tracked.pendingCount() == 0; }));
  contexts.setWorking({{key, ContextLimit{8192, std::nullopt, std::nullopt}}});
  EXPECT_EQ(contexts.entryFor(key)->ceiling, std::nullopt);
  EXPECT_EQ(contexts.published().value(key).ceiling, 32768);
  EXPECT_EQ(savedMap()["ai_context_limits"][key.toStdString()]["ceiling"], 32768);
  EXPECT_TRUE(contexts.markReprobed(key));
  EXPECT_FALSE(contexts.markReprobed(key));
}

// Both callables are made once and consult the store at each call: the same lookup goes from
// nothing to 64000 and back as the entry is recorded and then forgotten by the notice.
TEST_F(LearnedLimitsTest, ClientLookupReadsTheLearnedCeilingAndTheCapNoticeForgetsItOnDisk) {
  auto store = std::make_shared<OutputLimitStore>(sealed.tracked);
  AiSettings settings = AiSettings::defaults().copyWith(
      {.baseUrl = QStringLiteral("https://api.example.com/v1"), .model = QStringLiteral("claude-x"), .providerId = QStringLiteral("anthropic")});
  const auto lookup = learnedOutputLimit(store);
  const auto notice = outputCapNotice(store);
  EXPECT_EQ(lookup(settings), std::nullopt);
  store->recordCeiling(modelLimitKey(settings), 64000);
  EXPECT_EQ(lookup(settings), 64000);
  // Confirms that the entry reached the file, so the empty object found after the notice proves a
  // removal.
  ASSERT_EQ(savedMap()["ai_output_limits"].size(), 1u);
  notice(settings);
  EXPECT_EQ(lookup(settings), std::nullopt);
  EXPECT_EQ(savedMap()["ai_output_limits"], nlohmann::json::object());
  store.reset();
  EXPECT_EQ(lookup(settings), std::nullopt) << "a client outliving the store asks for the default";
  notice(settings);
}

// recordCeiling answers for the change in memory, so it returns true although the save cannot
// succeed; the failure shows up only in the log and the entry stays usable.
TEST_F(LearnedLimitsTest, ASaveWhileLockedIsLoggedNotThrown) {
  OutputLimitStore store(sealed.tracked);
  sealed.keys.forget();
  EXPECT_TRUE(store.recordCeiling(kKey, 4096));
  // A failed write also stops being pending, so the count returns to 0 here as well.
  ASSERT_TRUE(test::waitUntil([&] { return sealed.tracked.pendingCount() == 0; }));
  EXPECT_TRUE(test::capturedLog().contains(QStringLiteral("[limits] saving learned limits failed")));
  EXPECT_EQ(store.entryFor(kKey), 4096);
}

TEST_F(LearnedLimitsTest, StoresBuiltWhileLockedGetTheStoredLimitsOnceUnlocked) {
  const QString ollama = QStringLiteral("ollama|http://127.0.0.1:11434|q");
  sealed.store({{"ai_output_limits", {{kKey.toStdString(), 64000}}},
                {"ai_context_limits", {{ollama.toStdString(), {{"proven", 8192}, {"ceiling", 32768}}}}}});
  sealed.keys.forget();
  LearnedLimits limits(sealed.tracked);
  limits.reload();
  ASSERT_TRUE(test::waitUntil([&] { return sealed.tracked.pendingCount() == 0; }));
  EXPECT_TRUE(limits.outputs->published().isEmpty());
  EXPECT_TRUE(limits.contexts->published().isEmpty());

  sealed.keys.set(MasterKey(QByteArray(32, '\x05')));
  limits.reload();
  // reload returns before its loads are done, hence the wait. It watches the context entry alone,
  // and the output limit is expected to be in place by then.
  ASSERT_TRUE(test::waitUntil([&] { return limits.contexts->entryFor(ollama).has_value(); }));
  EXPECT_EQ(limits.outputs->entryFor(kKey), 64000);
  // The Ollama ceiling of 32768 is dropped on this path too.
  EXPECT_EQ(limits.contexts->entryFor(ollama), (ContextLimit{8192, std::nullopt, std::nullopt}));

  limits.clear();
  EXPECT_FALSE(limits.outputs->entryFor(kKey));
  EXPECT_FALSE(limits.contexts->entryFor(ollama));
}
