#pragma once

#include "analysis/engine/setup/analysis_model_row.h"

#include <QString>

#include <optional>

namespace corvane {

// The caption of the model row.
QString modelRowCaption();
// The caption of the row's button for the action; "Get the model" takes the row's own label
// (one naming the download size, say) when it has one.
QString modelActionCaption(AnalysisModelAction action, const std::optional<QString>& getModelLabel);
// The element key of the row's button for the action.
QString modelActionKey(AnalysisModelAction action);
// Whether the row's status text only says what is being waited for (shown muted) rather than
// what stands in the way (shown in the error colour).
bool modelStatusIsWaiting(std::optional<AnalysisModelProblem> problem);
// The line under the runtime set-up card.
QString provisioningCardNote();

} // namespace corvane
