#pragma once

#include "ai/providers/tools/model_tool.h"

#include <nlohmann/json.hpp>

#include <variant>

namespace corvane {

// The arguments a tool's handler gets: required ones present, each declared one converted to its
// parameter's type ("integer", "number", "boolean", "array", "string") and clamped to its
// "minimum" and "maximum"; undeclared ones dropped. Or the ToolError that tells the model why not.
std::variant<nlohmann::json, ToolError> validateToolArguments(const nlohmann::json& inputSchema,
                                                              const nlohmann::json& arguments);

} // namespace corvane
