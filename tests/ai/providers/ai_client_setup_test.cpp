/*
 * Gives buildAiClient one full set of collaborators under six provider ids and checks which of
 * them end up in the client's parts. Each row of the table is one id with the parts it should
 * receive; lastLoaded has no column because it is expected for every id.
 */
#include "ai/providers/ai_client_setup.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

struct NoActivities : ModelActivityRegistry {
  int begin(const ModelActivity&) override { return 1; }
  void end(int) override {}
};

TEST(AiClientSetupTest, EachProviderGetsItsCollaborators) {
  AiCollaborators with;
  with.ollamaFitter = [](int, const AiSettings&, std::shared_ptr<CancelToken>) -> QCoro::Task<ContextFit> { co_return ContextFit{}; };
  // Both runtimes share one function, so the table shows whether a fitter is present, not which
  // one was chosen.
  with.lmStudioFitter = with.ollamaFitter;
  with.activities = std::make_shared<NoActivities>();
  with.usage = std::make_shared<TokenUsageCounter>();
  with.lastLoaded = std::make_shared<LastLoadedLocalModel>();
  with.outputLimit = [](const AiSettings&) { return std::optional<int>(4000); };
  with.outputCapNotice = [](const AiSettings&) {};
  struct Row {
    const char* provider;
    bool fitter, activities, usage, outputLimit;
  };
  // An id the builder does not know gets the same parts as "custom": the usage counter, but no
  // fitter, activities or output limit.
  const Row rows[] = {{"ollama", true, true, false, false},    {"lmstudio", true, false, false, false},
                      {"anthropic", false, false, true, true}, {"openai", false, false, true, false},
                      {"custom", false, false, true, false},   {"mystery", false, false, true, false}};
  for (const Row& row : rows) {
    const auto client = buildAiClient(AiSettings::defaults().copyWith({.providerId = row.provider}), with);
    const AiClientParts& parts = client->parts();
    EXPECT_EQ(bool(parts.fitter), row.fitter) << row.provider;
    EXPECT_EQ(bool(parts.activities), row.activities) << row.provider;
    EXPECT_EQ(bool(parts.usage), row.usage) << row.provider;
    EXPECT_EQ(bool(parts.outputLimit), row.outputLimit) << row.provider;
    // The notice goes together with the limit, so both are checked against one column.
    EXPECT_EQ(bool(parts.outputCapNotice), row.outputLimit) << row.provider;
    EXPECT_EQ(parts.lastLoaded, with.lastLoaded) << row.provider;
  }
}

} // namespace
} // namespace corvane
