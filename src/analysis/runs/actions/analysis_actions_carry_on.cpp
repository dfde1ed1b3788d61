#include "analysis/runs/actions/analysis_actions.h"

#include "analysis/runs/actions/follow_up_check.h"

namespace corvane {

QCoro::Task<ActionOutcome> AnalysisActions::carryOn(QString, std::optional<QString>) {
  co_return ActionRefused{follow_up_text::carryOnFallback};
}

QCoro::Task<ActionOutcome> AnalysisActions::carryOnChecked(QString, std::shared_ptr<CancelToken>, std::optional<QString>) {
  co_return ActionRefused{follow_up_text::carryOnFallback};
}

} // namespace corvane
