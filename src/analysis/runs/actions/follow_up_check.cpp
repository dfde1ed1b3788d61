/*
 * Decides whether a follow-up run can go, from the cheapest check to the dearest: folder,
 * settings, model, then the awaited preparation of the project. The first problem ends it with a
 * refusal text, and success hands back the project and settings that the preparation produced. The
 * other functions here supply or recognise those texts.
 */
#include "analysis/runs/actions/follow_up_check.h"

#include "analysis/engine/project/project_readiness.h"
#include "analysis/engine/setup/analysis_model_row.h"
#include "analysis/engine/setup/analysis_models.h"
#include "analysis/runs/actions/analysis_actions.h"
#include "runtimes/model_catalogue.h"

namespace corvane {
namespace {

// Uses the detail of the model's status when there is one, and otherwise the caller's fallback.
QString statusText(const AiSettings& settings, const QString& fallback) {
  return analysisModelStatus(settings, std::nullopt, std::nullopt, std::nullopt).detail.value_or(fallback);
}

} // namespace

QCoro::Task<FollowUpCheck> checkFollowUpRun(AnalysisActions& actions, std::shared_ptr<CancelToken> stop, QString folderMovedText,
                                            AnalysisLens lens, QString fallbackText, QString projectFolder,
                                            std::optional<QString> runModel) {
  // The flag is copied before the wait because `actions` may be gone when the coroutine resumes.
  // After the wait only this flag and the coroutine's own values are used.
  const std::shared_ptr<bool> alive = actions.aliveFlag();
  const AnalysisActionServices& services = actions.services();
  if (!isFolderOnThisComputer(*services.fileSystem, projectFolder, QStringLiteral("[analysis] the folder of a run could not be looked at")))
    co_return ActionRefused{folderMovedText};

  const AiSettings settings = services.aiSettings();
  if (!settings.loaded) co_return ActionRefused{statusText(settings, QString())};
  const std::optional<QString> configured = defaultAnalysisModel(settings.providerId);
  // This also refuses when the provider has no default model, since a set optional differs from an
  // empty one. A run model that gets past this line therefore equals the configured one.
  if (runModel && runModel != configured) co_return ActionRefused{runModelMismatchMessage(*runModel)};
  const std::optional<QString> model = runModel ? runModel : configured;
  // Reached with no model only when the caller named none and the provider has no default.
  if (!model) co_return ActionRefused{statusText(settings, fallbackText)};

  QCoro::Task<ProjectReadiness> readying =
      readyProjectForRun({services.fileSystem, services.runtimeDrivers, services.learnedLimit}, settings, *model, lens, projectFolder,
                         stop, fallbackText);
  ProjectReadiness readiness = co_await readying;
  if (const QString* refusal = std::get_if<QString>(&readiness)) co_return ActionRefused{*refusal};
  // Checked after the preparation's own refusal, so a more precise reason is kept when there is
  // one.
  if (!*alive) co_return ActionRefused{fallbackText};
  ReadyProject ready = std::get<ReadyProject>(std::move(readiness));
  co_return FollowUpReady{std::move(ready.project), std::move(ready.settings)};
}

// Compares the whole text. A caller that adds words to either constant, or passes another sentence
// as its folder-moved text, is not recognised here.
bool isFolderMovedMessage(const QString& text) {
  return text == follow_up_text::carryOnFolderMoved || text == follow_up_text::againFolderMoved;
}

// Searches the supported pairs for the model and uses the first match. With name N and runtime
// label L the text reads "made with N on L. Choose L in Settings". A model in no pair gets the
// closing sentence, which offers only a new analysis.
QString runModelMismatchMessage(const QString& runModel) {
  for (const auto& [runtimeId, model] : supportedAnalysisModels()) {
    if (model != runModel) continue;
    const std::optional<RecommendedModel> entry = runtimes::findRecommendedModel(runtimeId, model);
    // The catalogue may lack the model or hold no display name for it; the model's id then stands
    // in.
    const QString name = entry && !entry->displayName.isEmpty() ? entry->displayName : model;
    const QString label = runtimeDisplayName(runtimeId);
    // Both values go into one `arg` call, which fills the places in a single pass, so a percent
    // sign in a name is not taken for a place to fill.
    return QStringLiteral("This analysis was made with %1 on %2. Choose %2 in Settings to carry it on, or analyse the project again.")
        .arg(name, label);
  }
  return QStringLiteral("This analysis was made with a model that analysis no longer runs on. Analyse the project again.");
}

} // namespace corvane
