#pragma once

#include "analysis/runs/menu/ui/analysis_menu_action.h"

namespace corvane {

struct AnalysisEditorHooks;

// Gives the editor the marks dialog and the analysis entries of its map AI menu with their runner.
void fillAnalysisMenuHooks(AnalysisEditorHooks& hooks, AnalysisMenuServices services);

} // namespace corvane
