/*
 * Pins down three small functions about a run: when a stored run may be continued for a request,
 * which name stands for its model and how its time is written. Each test calls one of them with
 * plain values, so no shared state or order ties the tests together.
 */
#include "analysis/engine/run/run_request.h"

#include "settings/ai_settings.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(RunRequestTest, AStoredRunIsTakenUpOnlyForTheSameFolderLensAndModel) {
  AnalysisRun stored;
  stored.rootPath = "/p";
  stored.perspective = "architecture";
  stored.modelId = "qwen3:8b";
  stored.mapId = "m1";
  const RunRequest same{.runId = "r", .rootPath = "/p", .mapId = "other", .lens = "architecture", .modelId = "qwen3:8b"};
  EXPECT_TRUE(runMatches(stored, same)) << "the map is not part of the target";
  RunRequest folder = same;
  folder.rootPath = "/q";
  RunRequest lens = same;
  lens.lens = "features";
  RunRequest model = same;
  model.modelId = "llama";
  // Each copy differs from the matching request in one field, so a comparison that left that field
  // out would fail here.
  for (const RunRequest& other : {folder, lens, model}) EXPECT_FALSE(runMatches(stored, other));
}

TEST(RunRequestTest, TheRunsModelIsTheCataloguesLabelElseTheConfiguredId) {
  AiSettings settings = AiSettings::defaults();
  settings.providerId = "ollama";
  settings.model = "qwen3:8b";
  const RecommendedModelLookup catalogue = [](const QString& runtime, const QString& model) -> std::optional<RecommendedModel> {
    if (runtime != "ollama" || model != "qwen3:8b") return std::nullopt;
    RecommendedModel known;
    known.modelId = model;
    known.displayName = "Qwen 3 (8B)";
    return known;
  };
  EXPECT_EQ(runModelId(settings, catalogue), "Qwen 3 (8B)");
  EXPECT_EQ(runModelId(settings, {}), "qwen3:8b");
  // The catalogue lambda does not know this name, so the configured id comes back as it is, just
  // as it does with no catalogue.
  settings.model = "mine:latest";
  EXPECT_EQ(runModelId(settings, catalogue), "mine:latest");
}

TEST(RunRequestTest, TheRunTimeIsWrittenInUtcWithMilliseconds) {
  // 09:30:05.042 in a zone five hours (3600 * 5 seconds) ahead of UTC is 04:30:05.042 in UTC; the
  // 42 ms are padded to three digits.
  const QDateTime local(QDate(2027, 1, 1), QTime(9, 30, 5, 42), QTimeZone(3600 * 5));
  EXPECT_EQ(analysisTimestamp(local), "2027-01-01T04:30:05.042Z");
}

} // namespace
} // namespace corvane
