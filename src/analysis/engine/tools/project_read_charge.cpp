/*
 * Holds an answer to the run's allowance and the request's budget, measured by the text that is
 * sent.
 */
#include "analysis/engine/tools/project_read_charge.h"

#include "ai/providers/tools/model_tool.h"

namespace corvane {

void chargeProjectRead(ProjectSandbox& sandbox, const ToolRunContext& context, std::int64_t bytes) {
  // Landing exactly on the allowance passes: with 90 of 100 charged, 10 more go through and 11
  // throw.
  if (sandbox.bytesCharged() + bytes > sandbox.readAllowance())
    throw SandboxViolation(SandboxRefusal::budgetExhausted, QStringLiteral("This run has read all the project text it may."),
                           QStringLiteral("Answer with what you have already read."));
  // Comes first because it may throw; the sandbox must not be charged by then.
  context.chargeRead(bytes);
  sandbox.charge(bytes);
}

std::int64_t answerBytes(const nlohmann::json& payload) { return toolResultText(ToolSuccess{payload, {}}).toUtf8().size(); }

} // namespace corvane
