#pragma once

#include "analysis/engine/manual/manual_expansion.h"
#include "analysis/runs/actions/analysis_action_services.h"
#include "editor/screen/extend_from_code_offer.h"

namespace corvane {

class AiJobRegistry;
class AnalysisActions;
class AnalysisIndexer;

// What the app's extend-from-code dialogs use: the manual expansion's services, the job registry, the
// actions that know and re-point each map's project folder, and the indexer run after an accepted answer.
struct ExtendFromCodeAppServices {
  ManualExpansionServices expansion;
  AiJobRegistry* jobs = nullptr;
  AnalysisActions* actions = nullptr;
  AnalysisIndexer* indexer = nullptr;
  std::function<void(QWidget* from)> runDiagnostics;
  // Where an accepted answer is laid out; none: the default measurer.
  SheetLayoutContext sheetLayout;
};

// The opener the editor's registry holds: consent first, then the dialog over a manual expansion of the
// node; an accepted answer becomes the map's pending AI change and the map is indexed again.
ExtendFromCodeRegistry::Opener extendFromCodeOpener(ExtendFromCodeAppServices services);

} // namespace corvane
