/*
 * Checks the numbers and names an analysis is set up with: how much project text may be read, how
 * sizes are shown, how stored pace and limits survive JSON, and how lenses, models and base
 * addresses are looked up. The tests are independent tables and round trips over plain functions;
 * the expected values are the contract with stored data and with the texts a user sees.
 */
#include "analysis/engine/project/analysis_project.h"
#include "analysis/engine/setup/analysis_budget.h"
#include "analysis/engine/setup/analysis_lens.h"
#include "analysis/engine/setup/analysis_models.h"

#include "ai/providers/provider_catalogue.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(AnalysisBudgetTest, TheReadBudgetFollowsTheRoomLeftInTheWindow) {
  struct Case {
    std::optional<std::int64_t> window;
    std::int64_t reserve;
    std::int64_t budget;
    bool accepted;
  };
  // The budget is three bytes for each token left after the reserve and a fixed 7,440: 40,000 -
  // 8,192 - 7,440 = 24,368 tokens, times 3 is 73,104. A window of 200,000 would give 553,104 and
  // is cut to 262,144. A negative room gives 0, not a negative budget. The last two rows sit on
  // either side of the minimum: 8,192 tokens of room give 24,576 and pass, one token less gives
  // 24,573 and fails.
  const std::vector<Case> cases{
      {16'384, 8'192, 2'256, false},            // room 752 tokens
      {40'000, 8'192, 73'104, true},            // room 24,368
      {200'000, 8'192, 262'144, true},          // the cap
      {std::nullopt, 8'192, 49'152, true},      // unknown window
      {8'192 + 7'440, 8'192, 0, false},         // room 0
      {8'000, 8'192, 0, false},                 // room below 0
      {8'192 + 7'440 + 8'192, 8'192, 24'576, true},
      {8'192 + 7'440 + 8'191, 8'192, 24'573, false},
  };
  for (const Case& c : cases) {
    const std::int64_t budget = analysisReadBudget(c.reserve, c.window);
    // An unknown window is printed as -1 when a row fails.
    EXPECT_EQ(budget, c.budget) << c.window.value_or(-1);
    EXPECT_EQ(budget >= kMinimumReadBudgetBytes, c.accepted) << c.window.value_or(-1);
  }
}

TEST(AnalysisBudgetTest, MemorySizesReadInMegabytesThenGigabytes) {
  EXPECT_EQ(formatMemorySize(17'741'872'154), "17.7 GB");
  // The unit is chosen before rounding: one byte short of 1,000,000,000 is still in megabytes and
  // rounds up to 1000 MB, while the full number switches to gigabytes with one decimal.
  EXPECT_EQ(formatMemorySize(999'999'999), "1000 MB");
  EXPECT_EQ(formatMemorySize(1'500'000), "2 MB");
  EXPECT_EQ(formatMemorySize(1'000'000'000), "1.0 GB");
  // Zero is treated like an unknown size, so no caller shows "0 MB".
  EXPECT_EQ(formatMemorySize(0), std::nullopt);
  EXPECT_EQ(formatMemorySize(std::nullopt), std::nullopt);
}

TEST(AnalysisBudgetTest, StoredPaceAndLimitsReadBackOrFallBack) {
  using nlohmann::json;
  // A pace needs seconds above 0 and a whole, positive number of samples; a record that breaks
  // either rule, or is no object, is dropped whole.
  EXPECT_FALSE(PaceRecord::fromJson(json{{"seconds", 0}, {"samples", 3}}));
  EXPECT_FALSE(PaceRecord::fromJson(json{{"seconds", 12.5}, {"samples", 0}}));
  EXPECT_FALSE(PaceRecord::fromJson(json{{"seconds", 12.5}, {"samples", 2.5}}));
  EXPECT_FALSE(PaceRecord::fromJson(json::array()));
  const auto pace = PaceRecord::fromJson(json{{"seconds", 12}, {"samples", 4}});
  ASSERT_TRUE(pace);
  EXPECT_EQ(pace->seconds, 12.0);
  EXPECT_EQ(pace->samples, 4);
  // Both parts are trimmed and the runtime goes first, although it is the second argument.
  EXPECT_EQ(paceKey(" qwen3.8:27b ", " ollama"), "ollama|qwen3.8:27b");

  // The level is passed in beside the JSON and is not written by toJson, so a reader must know it
  // from elsewhere. The missing fields take their defaults, and the two optional ones stay unset
  // and are left out of the output.
  const AnalysisLimits defaults = AnalysisLimits::fromJson(2, json::object());
  EXPECT_EQ(defaults.maxLevel, 2);
  EXPECT_EQ(defaults.maxChildrenPerNode, 12);
  EXPECT_EQ(defaults.maxAttempts, 2);
  EXPECT_EQ(defaults.maxHardFailuresInARow, 3);
  EXPECT_FALSE(defaults.readBudgetBytes);
  EXPECT_FALSE(defaults.runBudget);
  EXPECT_EQ(defaults.toJson().dump(), R"({"maxChildrenPerNode":12,"maxAttempts":2,"maxHardFailuresInARow":3})");

  // The fields are set by position: level 3, attempts 4, hard failures in a row 5, children 6. The
  // run budget is stored in whole milliseconds, so 600,000,999 microseconds become 600000 and read
  // back as 600,000,000; the last 999 are lost.
  AnalysisLimits full{3, 4, 5, 6, 73'104, std::chrono::microseconds(600'000'999)};
  EXPECT_EQ(full.toJson().dump(),
            R"({"maxChildrenPerNode":6,"maxAttempts":4,"maxHardFailuresInARow":5,"readBudgetBytes":73104,"runBudgetMs":600000})");
  const AnalysisLimits back = AnalysisLimits::fromJson(3, full.toJson());
  EXPECT_EQ(back.readBudgetBytes, 73'104);
  EXPECT_EQ(back.runBudget, std::chrono::microseconds(600'000'000));
  EXPECT_EQ(back.maxChildrenPerNode, 6);
}

TEST(AnalysisLensTest, LensesAreFoundByTheirTrimmedLowerCasedName) {
  EXPECT_EQ(lensByName(" Features "), AnalysisLens::features);
  // Trimming touches the ends alone: a space inside the name makes it unknown.
  EXPECT_EQ(lensByName("tech stack"), std::nullopt);
  EXPECT_EQ(lensByName("techstack"), AnalysisLens::techstack);
  EXPECT_EQ(lensInfo(AnalysisLens::datamodel).label, "Data model");
  EXPECT_EQ(lensInfo(AnalysisLens::architecture).levelKinds, (QStringList{"system", "layer", "module", "unit"}));
}

TEST(AnalysisModelsTest, OnlyTheLocalRuntimesHaveAnAnalysisModel) {
  EXPECT_EQ(defaultAnalysisModel("ollama"), "qwen3.8:27b");
  EXPECT_EQ(defaultAnalysisModel("lmstudio"), "qwen/qwen3.8-27b");
  EXPECT_EQ(defaultAnalysisModel("openai"), std::nullopt);
  EXPECT_EQ(analysisRuntimeNames(), "Ollama or LM Studio");
  AiSettings settings = AiSettings::defaults();
  settings.providerId = "lmstudio";
  // A blank address falls back to the provider's preset. An address with content is returned
  // exactly as typed, leading space included, so trimming is left to whoever uses it.
  settings.baseUrl = "  ";
  EXPECT_EQ(effectiveBaseUrl(settings), providerPresetById("lmstudio").defaultBaseUrl);
  EXPECT_FALSE(effectiveBaseUrl(settings).isEmpty());
  settings.baseUrl = " http://box:1234/v1";
  EXPECT_EQ(effectiveBaseUrl(settings), " http://box:1234/v1");
}

} // namespace
} // namespace corvane
