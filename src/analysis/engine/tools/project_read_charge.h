#pragma once

#include "ai/providers/tools/tool_context.h"
#include "analysis/engine/folder/project_sandbox.h"

#include <nlohmann/json.hpp>

#include <cstdint>

namespace corvane {

// Charges an answer to both the run's allowance on the sandbox and the request's read budget, or
// throws and charges neither: `budgetExhausted` once the run has read what it may, and
// ReadBudgetExceeded past the request's budget. Call it on the UI thread, after the answer is
// built and before it is returned.
void chargeProjectRead(ProjectSandbox& sandbox, const ToolRunContext& context, std::int64_t bytes);

// The UTF-8 size of the answer as the model receives it.
std::int64_t answerBytes(const nlohmann::json& payload);

} // namespace corvane
