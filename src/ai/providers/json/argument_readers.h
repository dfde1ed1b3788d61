#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// The two readers of model-written argument objects. Each tries the text as given first and a
// repaired text second, so valid JSON is never changed by a repair. A candidate that is valid
// JSON but no object ends the attempt with none; one that nests deeper than kMaxJsonDepth counts
// as unreadable. The result is a plain nlohmann::json, whose keys are found by search, not scan.

// A JSON object, or none. A blank text is an empty object. The repair strips comments and
// inserts missing commas. Used for streamed tool-call arguments and <tool_call> blocks.
std::optional<nlohmann::json> parseArgumentsObject(std::string_view text);

// The arguments a tool gets: an object as it is, a text read like parseArgumentsObject with the
// tool's parameter names also quoted where the model left them bare; anything else is none.
std::optional<nlohmann::json> coerceToolArguments(const nlohmann::json& arguments,
                                                  const std::vector<std::string>& parameterNames);

} // namespace corvane
