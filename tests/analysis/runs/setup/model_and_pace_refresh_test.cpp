/*
 * Tests when ModelAndPaceRefresh asks for the stored pace and the model's presence, and which
 * answers it accepts. A settings change or an explicit refresh starts a round that reads the pace
 * first and then checks the runtime, with a rebuild callback as results change. The fakes log each
 * question before they may wait at a gate, so a test can hold answers back, start newer rounds or
 * end the refresh, and then release them. Without a gate they answer at once, which is why most
 * checks need no waiting.
 */
#include "analysis/runs/setup/model_and_pace_refresh.h"

#include "analysis/engine/setup/analysis_models.h"
#include "app/log/fire_and_forget.h"
#include "storage/store/coroutine_waiters.h"
#include "support/loaded_ai_settings.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace corvane {
namespace {

using Presence = AnalysisModelPresence;

using test::loadedAiSettings;

// Each case changes one field of a copy of base, so a failure names the field responsible. A
// change counts if it can alter which runtime is asked or whether the settings are known yet; chat
// model, API key and remembered addresses do neither.
TEST(ModelAndPaceRefreshTest, OnlyTheLoadedFlagTheProviderOrTheBaseUrlCallForAskingAgain) {
  const AiSettings base = loadedAiSettings("ollama", "qwen2.5:7b", "http://192.168.1.20:11434");
  // Copies base before applying the change, so the cases cannot affect each other.
  auto with = [&](auto change) {
    AiSettings settings = base;
    change(settings);
    return settings;
  };
  struct Case {
    const char* name;
    std::optional<AiSettings> earlier;
    AiSettings now;
    bool asks;
  };
  const std::vector<Case> cases{
      {"first record", std::nullopt, base, true},
      {"same record", base, base, false},
      {"loaded flag", with([](AiSettings& s) { s.loaded = false; }), base, true},
      {"provider", with([](AiSettings& s) { s.providerId = "lmstudio"; }), base, true},
      {"base url", with([](AiSettings& s) { s.baseUrl = "http://127.0.0.1:11434"; }), base, true},
      {"chat model only", with([](AiSettings& s) { s.model = "qwen3.8:27b"; }), base, false},
      {"api key only", with([](AiSettings& s) { s.apiKey = "secret"; }), base, false},
      {"remembered addresses only", with([](AiSettings& s) { s.baseUrls["lmstudio"] = "http://x:1234"; }), base, false},
  };
  for (const Case& c : cases) EXPECT_EQ(settingsChangeAsksAgain(c.earlier, c.now), c.asks) << c.name;
}

// The pace store and the runtime, each answering when the test lets it.
struct FakeRuntime {
  struct PaceRead {
    QString model, runtimeId;
  };
  struct Check {
    QString runtimeId, baseUrl, model;
  };
  QList<PaceRead> paceReads;
  QList<Check> checks;
  std::optional<PaceRecord> storedPace = PaceRecord{.seconds = 12.5, .samples = 4};
  // Taken from the front, one per check, in the order the checks start and not the order in which
  // they finish.
  std::deque<Presence> answers;
  Presence answer = Presence::present;  // when no answer is queued
  bool holdChecks = false;
  bool holdPaceReads = false;
  CoroutineWaiters checkGate;
  CoroutineWaiters paceGate;
};

// The arguments are taken by value because a coroutine keeps its parameters in its own frame. The
// shared pointer keeps the fake alive while the read is suspended. The pace is read after the
// wait, so a held read returns whatever storedPace is on waking.
QCoro::Task<std::optional<PaceRecord>> readPaceOf(std::shared_ptr<FakeRuntime> runtime, QString model, QString runtimeId) {
  runtime->paceReads << FakeRuntime::PaceRead{model, runtimeId};
  if (runtime->holdPaceReads) co_await runtime->paceGate.wait();
  co_return runtime->storedPace;
}

QCoro::Task<Presence> checkWith(std::shared_ptr<FakeRuntime> runtime, QString runtimeId, QString baseUrl, QString model) {
  runtime->checks << FakeRuntime::Check{runtimeId, baseUrl, model};
  // The answer is fixed before the wait, unlike the pace. Each held check thus keeps its own
  // answer, however many others start in the meantime.
  Presence presence = runtime->answer;
  if (!runtime->answers.empty()) {
    presence = runtime->answers.front();
    runtime->answers.pop_front();
  }
  if (runtime->holdChecks) co_await runtime->checkGate.wait();
  co_return presence;
}

class ModelAndPaceRefreshFixture : public ::testing::Test {
 protected:
  // Runs before the members are destroyed, while the gates still exist.
  ~ModelAndPaceRefreshFixture() override {
    // Nothing may stay suspended past the fixture.
    runtime->holdChecks = runtime->holdPaceReads = false;
    // The pace gate goes first: a woken read may go on to start a check, and with both hold flags
    // already cleared that check passes straight through.
    runtime->paceGate.wakeAll();
    runtime->checkGate.wakeAll();
  }

  // Builds a refresh on the fixture's settings and fake runtime. The lambdas hold their own shared
  // pointer to the runtime, but the rebuild callback uses the fixture itself, so the refresh must
  // not outlive it.
  std::unique_ptr<ModelAndPaceRefresh> makeRefresh() {
    return std::make_unique<ModelAndPaceRefresh>(
        settings,
        ModelAndPaceRefresh::Services{
            .readPace = [runtime = runtime](QString model, QString id) { return readPaceOf(runtime, model, id); },
            .checkModel = [runtime = runtime](QString id, QString url, QString model) { return checkWith(runtime, id, url, model); }},
        [this] { ++rebuilds; });
  }

  std::shared_ptr<FakeRuntime> runtime = std::make_shared<FakeRuntime>();
  AiSettingsSource settings{loadedAiSettings("ollama", "qwen2.5:7b", "http://192.168.1.20:11434")};
  int rebuilds = 0;
};

// Shows a complete round. The settings name qwen2.5:7b as chat model, yet both questions are about
// qwen3.8:27b, the analysis model for Ollama; for LM Studio it is qwen/qwen3.8-27b.
TEST_F(ModelAndPaceRefreshFixture, TheFirstSettingsAskForThePaceThenTheRuntimeAboutTheAnalysisModel) {
  auto refresh = makeRefresh();
  refresh->start();
  ASSERT_EQ(runtime->paceReads.size(), 1);
  EXPECT_EQ(runtime->paceReads[0].model, "qwen3.8:27b") << "the analysis model, not the chat model";
  EXPECT_EQ(runtime->paceReads[0].runtimeId, "ollama");
  ASSERT_EQ(runtime->checks.size(), 1);
  EXPECT_EQ(runtime->checks[0].runtimeId, "ollama");
  EXPECT_EQ(runtime->checks[0].baseUrl, "http://192.168.1.20:11434");
  EXPECT_EQ(runtime->checks[0].model, "qwen3.8:27b");
  EXPECT_EQ(refresh->presence(), Presence::present);
  ASSERT_TRUE(refresh->pace());
  EXPECT_EQ(refresh->pace()->seconds, 12.5);
  EXPECT_EQ(rebuilds, 2) << "one for the pace, one for the answer";
  EXPECT_EQ(refresh->refreshNumber(), 1);

  // A blank base URL asks the runtime at its usual address.
  runtime->answer = Presence::missing;
  settings.set(loadedAiSettings("lmstudio", "qwen/qwen3.8-27b"));
  ASSERT_EQ(runtime->checks.size(), 2);
  EXPECT_EQ(runtime->checks[1].runtimeId, "lmstudio");
  EXPECT_EQ(runtime->checks[1].baseUrl, effectiveBaseUrl(loadedAiSettings("lmstudio")));
  EXPECT_EQ(runtime->checks[1].model, "qwen/qwen3.8-27b");
  EXPECT_EQ(refresh->presence(), Presence::missing);
}

TEST_F(ModelAndPaceRefreshFixture, EachSettingsChangeAsksAgainOnlyWhenItCouldChangeTheAnswer) {
  // Until the stored settings are read the runtime is not asked; once they are, it is.
  settings.set(AiSettings::defaults());
  // Created after the source was set to the defaults, so start() meets settings that are not
  // loaded yet and asks nothing.
  auto refresh = makeRefresh();
  refresh->start();
  EXPECT_TRUE(runtime->checks.isEmpty());
  EXPECT_TRUE(runtime->paceReads.isEmpty());
  EXPECT_EQ(rebuilds, 0) << "nothing held, nothing to clear";

  settings.set(loadedAiSettings("ollama", "qwen2.5:7b", "http://192.168.1.20:11434"));
  EXPECT_EQ(runtime->checks.size(), 1);
  EXPECT_EQ(refresh->presence(), Presence::present);

  // Another chat model: the analysis model is the same, so nothing is asked and nothing cleared.
  const int before = rebuilds;
  settings.set(loadedAiSettings("ollama", "llama3.2:3b", "http://192.168.1.20:11434"));
  EXPECT_EQ(runtime->checks.size(), 1);
  EXPECT_EQ(runtime->paceReads.size(), 1);
  EXPECT_EQ(refresh->presence(), Presence::present);
  EXPECT_EQ(rebuilds, before);

  // Another address: cleared at once (the row shows it is checking), then asked again.
  runtime->holdChecks = true;
  settings.set(loadedAiSettings("ollama", "llama3.2:3b", "http://127.0.0.1:11434"));
  // The gate is still closed, so this sees the state between clearing and the new answer. Without
  // the hold the new answer would already be in place.
  EXPECT_EQ(refresh->presence(), std::nullopt);
  ASSERT_EQ(runtime->checks.size(), 2);
  EXPECT_EQ(runtime->checks[1].baseUrl, "http://127.0.0.1:11434");
  runtime->checkGate.wakeAll();
  EXPECT_EQ(refresh->presence(), Presence::present);
}

// A provider without an analysis model empties both values without a question being put to the
// runtime. The second such change finds them empty already, so it causes no further rebuild.
TEST_F(ModelAndPaceRefreshFixture, AHostedProviderClearsWhatWasKnownAndAsksNothing) {
  auto refresh = makeRefresh();
  refresh->start();
  ASSERT_TRUE(refresh->presence());
  ASSERT_TRUE(refresh->pace());
  const int before = rebuilds;

  settings.set(loadedAiSettings("anthropic", "claude"));
  EXPECT_EQ(refresh->presence(), std::nullopt);
  EXPECT_EQ(refresh->pace(), std::nullopt);
  EXPECT_EQ(rebuilds, before + 1) << "both cleared in one rebuild";
  EXPECT_EQ(runtime->checks.size(), 1);
  EXPECT_EQ(runtime->paceReads.size(), 1);

  // A custom endpoint has no analysis model either.
  settings.set(loadedAiSettings("custom", "m", "http://10.0.0.2:8000/v1"));
  EXPECT_EQ(runtime->checks.size(), 1);
  EXPECT_EQ(rebuilds, before + 1) << "nothing left to clear";
}

TEST_F(ModelAndPaceRefreshFixture, AnOlderRefreshsAnswersAreDroppedForTheNewerOnes) {
  auto refresh = makeRefresh();
  runtime->holdChecks = true;
  // The first check takes unreachable and the second present. If the older answer were accepted,
  // the outcome would depend on which one wakes last.
  runtime->answers = {Presence::unreachable, Presence::present};
  refresh->start();  // the first check waits for the runtime
  ASSERT_EQ(runtime->checks.size(), 1);
  EXPECT_EQ(refresh->presence(), std::nullopt) << "checking";

  // "Check again" while the first check waits: both wait now, and only the newer one counts.
  fireAndForget(refresh->refresh());
  ASSERT_EQ(runtime->checks.size(), 2);
  EXPECT_EQ(refresh->refreshNumber(), 2);
  // Cleared before waking, so later checks in this test answer at once.
  runtime->holdChecks = false;
  runtime->checkGate.wakeAll();
  EXPECT_EQ(refresh->presence(), Presence::present) << "the older unreachable is dropped";

  // An older pace read is dropped too, and the runtime is not asked on its behalf.
  runtime->holdPaceReads = true;
  fireAndForget(refresh->refresh());
  // Both held reads return 30, because the fake reads this value on waking. What shows that the
  // older one was dropped is the number of checks: 2 so far plus one makes 3, where accepting both
  // would give 4.
  runtime->storedPace = PaceRecord{.seconds = 30, .samples = 1};
  fireAndForget(refresh->refresh());
  // One read from start(), one from the first repeated refresh and two from the held pair.
  ASSERT_EQ(runtime->paceReads.size(), 4);
  runtime->holdPaceReads = false;
  runtime->paceGate.wakeAll();
  EXPECT_EQ(runtime->checks.size(), 3) << "one more check, for the newest refresh only";
  ASSERT_TRUE(refresh->pace());
  EXPECT_EQ(refresh->pace()->seconds, 30);
}

TEST_F(ModelAndPaceRefreshFixture, AnswersArrivingAfterTheSetUpWasLeftChangeNothing) {
  auto refresh = makeRefresh();
  runtime->holdChecks = true;
  refresh->start();
  ASSERT_EQ(runtime->checks.size(), 1);
  const int before = rebuilds;
  // Destroys the refresh while its check is still suspended at the gate. The waking that follows
  // must therefore not touch the destroyed object.
  refresh.reset();  // the dialog closes while the runtime has not answered
  runtime->holdChecks = false;
  runtime->checkGate.wakeAll();
  EXPECT_EQ(rebuilds, before) << "a late answer rebuilds nothing";

  // Left explicitly: settings changes no longer ask, and a pace read in flight asks no runtime.
  auto again = makeRefresh();
  runtime->holdPaceReads = true;
  again->start();
  // The object stays alive this time, so its own state can be examined after the late answer.
  again->leave();
  settings.set(loadedAiSettings("lmstudio"));
  runtime->holdPaceReads = false;
  runtime->paceGate.wakeAll();
  // One read by the first refresh and one by the second; the switch to LM Studio adds none. The
  // single check also dates from the first refresh.
  EXPECT_EQ(runtime->paceReads.size(), 2);
  EXPECT_EQ(runtime->checks.size(), 1);
  EXPECT_EQ(again->pace(), std::nullopt);
}

} // namespace
} // namespace corvane
