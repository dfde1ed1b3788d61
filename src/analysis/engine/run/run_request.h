#pragma once

#include "analysis/runs/journal/run_records.h"
#include "ai/providers/model_profile.h"
#include "analysis/engine/setup/analysis_budget.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace corvane {

struct AiSettings;

// What the run loop is asked to run: which run, of which project folder, into which sheet, under
// which lens and with which model, and the run's root node.
struct RunRequest {
  QString runId;
  QString rootPath;  // as analysis_runs.root_path stores it
  QString mapId;
  QString sheetId;
  std::optional<QString> language;
  QString lens;     // the lens's member name, stored as the run's perspective
  QString modelId;  // the settings' model id, stored as model_id
  QString rootKey = QStringLiteral("root");
  QString rootKind;
  QString rootTitle;
};

// A stored run is taken up only by a request for the same project folder, lens and model.
bool runMatches(const AnalysisRun& stored, const RunRequest& request);

// The model name shown for a run: the catalogue's label of the configured model, else its id.
QString runModelId(const AiSettings& settings, const RecommendedModelLookup& catalogue);

// The limits as a run row stores them (limits_json): the integer keys of their JSON form.
RunLimits runLimitsOf(const AnalysisLimits& limits);
// The limits a run row holds: its limits_json read back with its max_level.
AnalysisLimits storedLimitsOf(const AnalysisRun& run);

// The cvx.analysisRunAt text of a run started at `instant`: ISO-8601 in UTC with milliseconds.
QString analysisTimestamp(const QDateTime& instant);

} // namespace corvane
