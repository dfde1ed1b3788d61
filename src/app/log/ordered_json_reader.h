#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <limits>
#include <optional>
#include <string_view>

namespace corvane {

// Parses JSON keeping every object's keys in the order written, in time linear in the text: the
// library's own ordered parse looks each key up by a linear search, so an object of n keys costs
// n² there. A repeated key keeps its first place and its last value. Throws the library's
// parse_error on text that is no JSON.
nlohmann::ordered_json parseOrderedJson(std::string_view text);
struct OrderedJsonFailure {
  size_t offset = 0;     // where the text stopped being JSON
  bool tooDeep = false;  // arrays and objects nested deeper than allowed
};

// The same without an exception, for readers that expect most of what they try to fail, and
// refusing values nested deeper than `maxDepth` as it goes (no separate pass over the text).
std::optional<nlohmann::ordered_json> tryParseOrderedJson(std::string_view text, OrderedJsonFailure* failure = nullptr,
                                                         size_t maxDepth = std::numeric_limits<size_t>::max());

} // namespace corvane
