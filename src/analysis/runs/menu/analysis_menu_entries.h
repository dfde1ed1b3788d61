#pragma once

#include "analysis/runs/journal/run_readings.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvane {

namespace analysis_menu {
inline const QString reanalyse = QStringLiteral("mi_reanalyse");
inline const QString reanalyseEverything = QStringLiteral("mi_reanalyse_everything");
inline const QString anotherLens = QStringLiteral("mi_analyse_another_lens");
inline const QString resume = QStringLiteral("mi_resume_analysis");
inline const QString revert = QStringLiteral("mi_revert_analysis");
inline const QString showPanel = QStringLiteral("mi_show_analysis_panel");
} // namespace analysis_menu

// What the analysis entries of a map's AI menu are worked out from: the map's analyses, the run
// summary of the shown sheet and whether the application holds an engine of this map.
struct AnalysisMenuState {
  std::optional<MapAnalysisOverview> overview;
  std::optional<AnalysisRunSummary> summary;
  bool engineOfMapHeld = false;
};

// One analysis entry: enabled exactly when `reason` is empty; the menu shows the reason under the
// label in place of the description.
struct AnalysisMenuEntry {
  QString id;
  QString label;
  QString description;
  QString reason;

  bool operator==(const AnalysisMenuEntry&) const = default;
};

// The six analysis entries in menu order, each with its reason for being disabled; none for a map
// that was never analysed.
QList<AnalysisMenuEntry> analysisMenuEntries(const AnalysisMenuState& state);

} // namespace corvane
