// Model-written tool arguments: the text goes through both readers, as the tool registry and the
// tool-call protocols read it, the object is checked against a schema of every parameter type,
// and what they give is written back out as the next request does.
#include "ai/providers/json/argument_readers.h"
#include "ai/providers/tools/argument_validation.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

const nlohmann::json& schemaOfEveryType() {
  static const nlohmann::json schema = nlohmann::json::parse(R"({"type": "object", "properties": {
    "depth": {"type": "integer", "minimum": 1, "maximum": 9}, "offset": {"type": "integer"},
    "score": {"type": "number", "minimum": -1.5}, "flag": {"type": "boolean"}, "ids": {"type": "array"},
    "query": {"type": "string"}, "path": {"type": "object"}, "loose": {}}, "required": ["query"]})");
  return schema;
}

void requireObjectWrittenBack(const std::optional<nlohmann::json>& value) {
  if (!value) return;
  if (!value->is_object()) std::abort();
  (void)value->dump();
  const auto checked = corvane::validateToolArguments(schemaOfEveryType(), *value);
  if (const auto* object = std::get_if<nlohmann::json>(&checked)) (void)object->dump();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto parsed = corvane::parseArgumentsObject(text);
  requireObjectWrittenBack(parsed);
  requireObjectWrittenBack(corvane::coerceToolArguments(nlohmann::json(std::string(text)), {"path", "query", "depth", "offset", "score", "flag", "ids", "loose"}));
  // Valid JSON is never changed by a repair (a text read at all nests no deeper than the cap).
  if (parsed) {
    const nlohmann::json strict = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (strict.is_object() && strict != *parsed) std::abort();
  }
  return 0;
}
