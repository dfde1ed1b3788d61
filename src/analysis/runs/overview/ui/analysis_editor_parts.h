#pragma once

#include "analysis/runs/evidence/ui/evidence_services.h"
#include "editor/screen/extend_from_code_offer.h"

#include <memory>

namespace corvane {

class AiJobRegistry;
class AnalysisActions;
class AnalysisChipsSource;
class AppDatabase;
class CurrentAnalysis;
class CurrentAnalysisLiveState;
class MapAnalysisOverviewProvider;
class RunSummaryProvider;
struct AnalysisEditorHooks;

// What the analysis's parts in the editor and the library read.
struct AnalysisEditorPartsServices {
  AppDatabase& database;
  CurrentAnalysis& current;
  MapAnalysisOverviewProvider& overviews;
  RunSummaryProvider& summaries;
  AnalysisActions& actions;
  AiJobRegistry& jobs;
  EvidenceServices evidence;
};

// The application's one live state, chips source and extend-from-code registry, and the editor
// hooks made of them: the live state, the registry (its project folder lookup and busy notice;
// the opener is the extend dialog's), the chips under the title, the map info's analysis section
// and the evidence section of the node properties.
class AnalysisEditorParts {
 public:
  explicit AnalysisEditorParts(AnalysisEditorPartsServices services);
  ~AnalysisEditorParts();

  void fill(AnalysisEditorHooks& hooks);

  CurrentAnalysisLiveState& liveState() { return *liveState_; }
  AnalysisChipsSource& chips() { return *chips_; }
  ExtendFromCodeRegistry& extendFromCode() { return extendFromCode_; }

 private:
  std::optional<QString> projectFolder(const QString& mapId);

  AnalysisEditorPartsServices services_;
  std::unique_ptr<CurrentAnalysisLiveState> liveState_;
  std::unique_ptr<AnalysisChipsSource> chips_;
  ExtendFromCodeRegistry extendFromCode_;
};

} // namespace corvane
