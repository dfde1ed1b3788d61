/*
 * Owns the analysis objects shared by the editor's parts and wires them into the hooks from which
 * the editor builds its widgets. The hooks receive raw pointers and factories that refer back to
 * this object and its services, so both must outlive any use of the hooks.
 */
#include "analysis/runs/overview/ui/analysis_editor_parts.h"

#include "ai/providers/jobs/ai_job_registry.h"
#include "analysis/runs/actions/analysis_actions.h"
#include "analysis/runs/evidence/ui/node_evidence_section.h"
#include "analysis/runs/overview/analysis_chips.h"
#include "analysis/runs/overview/current_analysis_live_state.h"
#include "analysis/runs/overview/ui/analysis_info_panel.h"
#include "analysis/runs/overview/ui/map_analysis_chips.h"
#include "editor/screen/ui/analysis_editor_hooks.h"

namespace corvane {

AnalysisEditorParts::AnalysisEditorParts(AnalysisEditorPartsServices services)
    : services_(services),
      liveState_(std::make_unique<CurrentAnalysisLiveState>(services.current)),
      chips_(std::make_unique<AnalysisChipsSource>(services.overviews, services.current)) {
  extendFromCode_.setProjectFolderLookup([this](const QString& mapId) { return projectFolder(mapId); });
  AiJobRegistry& jobs = services_.jobs;
  // Capturing the local reference binds to the registry itself, so the callback stays valid after
  // the constructor returns, and the current jobs are read at each call.
  extendFromCode_.setBusyNotice([&jobs](AiActivityKind wanted, const QString& description) {
    return modelBusyNotice(jobs.current(), wanted, description);
  });
}

// Defined here because deleting the unique_ptr members needs their complete types, which the
// header only declares.
AnalysisEditorParts::~AnalysisEditorParts() = default;

std::optional<QString> AnalysisEditorParts::projectFolder(const QString& mapId) {
  // Read from the map's latest run the first time, then kept (a relink replaces it).
  if (!services_.actions.projectFolderOfMap().folder(mapId)) services_.actions.lookUpProjectFolder(mapId);
  // Asked again after the lookup, and possibly still none.
  return services_.actions.projectFolderOfMap().folder(mapId);
}

void AnalysisEditorParts::fill(AnalysisEditorHooks& hooks) {
  hooks.liveState = liveState_.get();
  hooks.extendFromCode = &extendFromCode_;
  AnalysisChipsSource& chips = *chips_;
  hooks.titleChips = [&chips](const QString& mapId, QWidget* parent) { return new MapAnalysisChips(mapId, chips, parent); };
  // The factory copies this struct, and with it the references, so it does not depend on the
  // local.
  const AnalysisInfoServices info{services_.database, services_.current, services_.overviews, services_.summaries};
  hooks.infoSection = [info](const QString& mapId, QWidget* parent) { return new AnalysisInfoPanel(mapId, info, parent); };
  hooks.evidenceSection = [this](const MapNode& node, QWidget* parent) -> QWidget* {
    auto* section = new NodeEvidenceSection(services_.evidence, parent);
    section->setNode(node, projectFolder(node.mapId));
    return section;
  };
}

} // namespace corvane
