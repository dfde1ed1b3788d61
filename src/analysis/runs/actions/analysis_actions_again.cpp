#include "analysis/runs/actions/analysis_actions.h"

#include "analysis/runs/actions/follow_up_check.h"

namespace corvane {

QCoro::Task<ActionOutcome> AnalysisActions::analyseAgain(QString, std::shared_ptr<CancelToken>, bool, std::optional<QString>) {
  co_return ActionRefused{follow_up_text::againFallback};
}

QCoro::Task<ActionOutcome> AnalysisActions::analyseAnotherLens(QString, AnalysisLens, std::shared_ptr<CancelToken>,
                                                               std::optional<QString>, std::optional<AnalysisLimits>) {
  co_return ActionRefused{follow_up_text::againFallback};
}

} // namespace corvane
