/*
 * Defines the destructor of the abstract status source outside its header.
 */
#include "view/canvas/analysis_live_state.h"

namespace corvane {

AnalysisLiveState::~AnalysisLiveState() = default;

} // namespace corvane
