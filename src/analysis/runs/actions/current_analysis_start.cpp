/*
 * Starts a first analysis in one plain call with no waiting: take the model, plan the ids, build
 * the engine, insert the map, hand the run over. Everything after the lease runs in one try block,
 * and a flag records whether the map was inserted, so the failure path knows whether to delete it.
 * The same plan feeds the map document and the engine, which is how the root on the map and the
 * run come to share their ids.
 */
#include "analysis/runs/actions/current_analysis_start.h"

#include "analysis/runs/actions/analysis_actions.h"
#include "analysis/runs/actions/follow_up_check.h"
#include "analysis/runs/actions/run_handover.h"
#include "analysis/runs/actions/run_start_steps.h"
#include "app/log/log.h"
#include "app/log/log_fields.h"
#include "storage/store/app_database.h"
#include "storage/store/maps/map_list_provider.h"

#include <utility>

namespace corvane {

ActionOutcome startNewCurrentAnalysis(AnalysisActions& actions, std::shared_ptr<AnalysisProject> project,
                                      std::optional<QString> mapLanguage, AnalysisLimits limits, AiSettings settings) {
  const AnalysisActionServices& services = actions.services();
  // The id is made before the map exists because the model's job is registered under it.
  const QString mapId = services.newId();
  std::variant<AiJobLease, ActionRefused> taken = takeModelForRun(*services.jobs, *project, mapId, QStringLiteral("analyse a project"));
  if (const ActionRefused* refused = std::get_if<ActionRefused>(&taken)) return *refused;

  std::shared_ptr<AnalysisRunEngine> engine;
  bool mapWritten = false;
  std::exception_ptr failure;
  try {
    NewRunPlan plan = newSheetRunPlan(services, mapId, std::move(mapLanguage), limits);
    const MapDocument document = newRunLensMap(*project, plan);
    // The engine comes before the insert, so a failure while building it leaves no map to delete.
    engine = buildNewRunEngine(actions, project, settings, std::move(std::get<AiJobLease>(taken)), std::move(plan));

    services.database->insertMapDocument(document);
    // Set directly after the insert, so that an exception from any later step, such as the
    // handover, still gets the map deleted.
    mapWritten = true;
    if (services.mapList) services.mapList->invalidate();
    Log::debug(QStringLiteral("[analysis] run begun"),
               LogFields{PathLogField(QStringLiteral("folder")), EnumLogField(QStringLiteral("lens"), project->lens()),
                         EnumLogField(QStringLiteral("model"), settings.model)});
    handOverRun(actions, engine, project->sandbox()->root(), settings);
    return StartedAnalysis{engine, document.title};
  } catch (...) {
    failure = std::current_exception();
  }
  abandonStart(*services.current, engine, QStringLiteral("[analysis] the run could not be started"), failure);
  // The map's root names a run the journal never got: the map goes rather than stay half made.
  if (mapWritten) {
    try {
      // A failed deletion is only logged; the user gets the same refusal either way.
      services.database->deleteMap(mapId);
    } catch (...) {
      Log::error(QStringLiteral("[analysis] the map of a run that could not start stayed"), {}, std::current_exception());
    }
  }
  return ActionRefused{follow_up_text::againFallback};
}

} // namespace corvane
