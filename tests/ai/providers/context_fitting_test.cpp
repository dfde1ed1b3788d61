#include "ai/providers/limits/context_fitting.h"
#include "ai/providers/limits/context_limit_store.h"
#include "app/log/log.h"
#include "support/captured_log.h"
#include "support/sealed_settings.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

namespace corvane {
// The fitting's debug lines are part of what is tested.
const char kBuildLogLevel[] = "debug";
}

using namespace corvane;

namespace {

const QString kKey = QStringLiteral("ollama|http://127.0.0.1:11434|q");
constexpr std::nullopt_t none = std::nullopt;

struct ContextFittingTest : ::testing::Test {
  ContextFittingTest() { test::capturedLog(); }

  SettingsMap saved() {
    EXPECT_TRUE(test::waitUntil([&] { return sealed.tracked.pendingCount() == 0; }));
    return sealed.map();
  }
  void start(std::optional<ContextLimit> limit) {
    store.setWorking(limit ? ContextLimitStore::Limits{{kKey, *limit}} : ContextLimitStore::Limits{});
  }
  test::SealedSettings sealed;
  ContextLimitStore store{sealed.tracked};
};

} // namespace

TEST(ContextLimitText, WritesAbsentValuesAsNull) {
  EXPECT_EQ(ContextLimit({8192, none, 16384}).toString(), "ContextLimit(proven: 8192, ceiling: null, affordable: 16384)");
  EXPECT_EQ(ContextLimit{}.toString(), "ContextLimit(proven: null, ceiling: null, affordable: null)");
}

TEST(DropStaleOllamaCeiling, OnlyOllamaKeysLoseTheirCeiling) {
  const ContextLimit learned{8192, 32768, 16384};
  EXPECT_EQ(dropStaleOllamaCeiling("ollama|http://127.0.0.1:11434|q", learned), ContextLimit({8192, none, 16384}));
  EXPECT_EQ(dropStaleOllamaCeiling("lmstudio|http://127.0.0.1:1234|q", learned), learned);
  EXPECT_EQ(dropStaleOllamaCeiling("custom|http://h|ollama|q", learned), learned) << "only the provider part counts";
}

TEST_F(ContextFittingTest, AProvenWindowRaisesWhatLiesBelowIt) {
  int commits = 0;
  QObject::connect(&store, &ContextLimitStore::changed, [&] { ++commits; });
  const struct {
    std::optional<ContextLimit> before;
    qint64 window;
    ContextLimit after;
    bool changes;
  } cases[] = {
      {none, 8192, {8192, none, none}, true},
      {ContextLimit{16384, none, none}, 8192, {16384, none, none}, false},
      {ContextLimit{16384, 4096, none}, 8192, {16384, 8192, none}, true},
      {ContextLimit{4096, 32768, 6000}, 8192, {8192, 32768, 8192}, true},
      {ContextLimit{8192, 8192, 8192}, 8192, {8192, 8192, 8192}, false},
  };
  for (const auto& c : cases) {
    start(c.before);
    commits = 0;
    recordProven(store, kKey, c.window);
    EXPECT_EQ(store.entryFor(kKey), c.after) << c.after.toString().toStdString();
    EXPECT_EQ(commits, c.changes ? 1 : 0) << c.after.toString().toStdString();
  }
  EXPECT_EQ(saved()["ai_context_limits"][kKey.toStdString()], (nlohmann::json{{"proven", 8192}, {"ceiling", 32768}, {"affordable", 8192}}));
  // The key holds an address, so the log writes it only as an identifier (never a raw URL).
  EXPECT_TRUE(test::capturedLog().contains(" window=8192")) << test::capturedLog().toStdString();
  EXPECT_TRUE(test::capturedLog().contains("[fit] window proven key="));
}

TEST_F(ContextFittingTest, LoweringKeepsAFloorAndNeverRaises) {
  const struct {
    std::optional<qint64> before;
    qint64 window;
    std::optional<qint64> retryAt;
    std::optional<qint64> after;
  } affordable[] = {
      {none, 16384, none, 12288},  {none, 6000, none, 4096},     {8192, 16384, none, 8192},
      {20000, 16384, none, 12288}, {none, 32768, 20480, 20480}, {none, 32768, 1024, 4096},
  };
  for (const auto& c : affordable) {
    start(ContextLimit{none, none, c.before});
    lowerAffordable(store, kKey, c.window, c.retryAt);
    EXPECT_EQ(store.entryFor(kKey)->affordable, c.after) << c.window << " from " << c.before.value_or(-1);
  }
  EXPECT_TRUE(test::capturedLog().contains(" to=4096 after=32768"));

  start(ContextLimit{none, none, none});
  lowerCeiling(store, kKey, 16384);
  EXPECT_EQ(store.entryFor(kKey)->ceiling, 12288);
  lowerCeiling(store, kKey, 32768);
  EXPECT_EQ(store.entryFor(kKey)->ceiling, 12288) << "a refusal of a larger window leaves the lower ceiling";
  EXPECT_EQ(saved()["ai_context_limits"][kKey.toStdString()], (nlohmann::json{{"ceiling", 12288}}));
}

TEST_F(ContextFittingTest, AReprobeSetsTheCeilingAsideOncePerRunWithoutSaving) {
  store.commit({{kKey, ContextLimit{8192, 32768, none}}});
  ASSERT_EQ(saved()["ai_context_limits"][kKey.toStdString()]["ceiling"], 32768);
  EXPECT_TRUE(allowReprobe(store, kKey));
  EXPECT_EQ(store.entryFor(kKey), ContextLimit({8192, none, none}));
  EXPECT_EQ(saved()["ai_context_limits"][kKey.toStdString()]["ceiling"], 32768) << "the re-probe saves nothing";
  EXPECT_TRUE(test::capturedLog().contains("[fit] re-probing above the learned ceiling key="));
  EXPECT_FALSE(allowReprobe(store, kKey)) << "once per key and run";

  recordProven(store, kKey, 16384);
  EXPECT_EQ(saved()["ai_context_limits"][kKey.toStdString()], (nlohmann::json{{"proven", 16384}}))
      << "the next commit writes the map without the ceiling";

  const QString other = QStringLiteral("lmstudio|http://127.0.0.1:1234|q");
  EXPECT_TRUE(allowReprobe(store, other)) << "a key without a learned limit may re-probe";
  EXPECT_FALSE(store.entryFor(other));
}
