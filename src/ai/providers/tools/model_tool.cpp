/*
 * Writes tool results and tool declarations as the JSON that is sent to the model.
 */
#include "ai/providers/tools/model_tool.h"

namespace corvane {

QString toolResultText(const ToolResult& result) {
  nlohmann::ordered_json body;
  if (const auto* success = std::get_if<ToolSuccess>(&result)) {
    body = success->payload;
  } else {
    const auto& error = std::get<ToolError>(result);
    body = {{"error", error.message.toStdString()}};
    // The key is left out when there is no hint, rather than sent as null.
    if (error.hint) body["hint"] = error.hint->toStdString();
  }
  // Invalid UTF-8 in a payload is replaced; the default handler would throw here.
  return QString::fromStdString(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

nlohmann::json toolSchemaFor(const ModelTool& tool, WireDialect dialect) {
  const std::string name = tool.name.toStdString();
  const std::string description = tool.description.toStdString();
  // This dialect takes the schema as "input_schema" at the top level; the other form nests it as
  // "parameters" under "function".
  if (dialect == WireDialect::anthropicMessages)
    return {{"name", name}, {"description", description}, {"input_schema", tool.inputSchema}};
  return {{"type", "function"},
          {"function", {{"name", name}, {"description", description}, {"parameters", tool.inputSchema}}}};
}

} // namespace corvane
