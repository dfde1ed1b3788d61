/*
 * Checks the configured model in three steps, catalogue entry, analysis support and read budget,
 * and builds the run's project only when all pass. The first failed step returns its sentence with
 * a null project.
 */
#include "analysis/engine/project/analysis_model_check.h"

#include "analysis/engine/folder/folder_scan.h"
#include "analysis/engine/setup/analysis_models.h"
#include "runtimes/model_catalogue.h"

namespace corvane {

AnalysisModelCheck checkAnalysisModel(std::shared_ptr<const ProjectFileSystem> fileAccess,
                                      const std::optional<ContextLimit>& learnedLimit, AnalysisLens lens,
                                      const QString& folderPath, const AiSettings& settings) {
  const std::optional<RecommendedModel> entry = runtimes::findRecommendedModel(settings.providerId, settings.model);
  const QString needs = QStringLiteral(" is not supported for analysis yet. Codebase analysis needs ") + analysisModelRequirement() +
                        QStringLiteral(".");
  // Has to come first, since the later steps read the entry's name and profile.
  if (!entry) return {QStringLiteral("This model") + needs, nullptr};
  if (!isSupportedAnalysisModel(entry)) return {entry->displayName + needs, nullptr};

  const int outputReserve = entry->profile->outputTokens(AiFeature::agent);
  const std::int64_t readBudget = analysisReadBudget(outputReserve, analysisContextWindow(learnedLimit));
  // A budget of 24,575 bytes is refused and 24,576 passes. The project's own preparation applies
  // the same minimum.
  if (readBudget < kMinimumReadBudgetBytes)
    return {preparationFailureText(QStringLiteral("window")), nullptr};
  // The project keeps the profile as a plain pointer, so the profile must outlive it.
  return {std::nullopt, std::make_shared<AnalysisProject>(folderPath, std::move(fileAccess), true, readBudget,
                                                          entry->replyBudget, lens, entry->profile)};
}

} // namespace corvane
