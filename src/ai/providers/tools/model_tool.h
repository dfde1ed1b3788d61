#pragma once

#include "ai/providers/provider_catalogue.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <QCoroTask>

#include <functional>
#include <optional>
#include <variant>

namespace corvane {

struct ToolRunContext;

struct ToolSuccess {
  // Keys stay in the order the tool wrote them: the model reads a record's fields as laid out.
  nlohmann::ordered_json payload = nlohmann::ordered_json::object();
  QStringList touched;
};

// A refusal or failure that goes back to the model as an ordinary result.
struct ToolError {
  QString message;
  std::optional<QString> hint;
  bool operator==(const ToolError&) const = default;
};

using ToolResult = std::variant<ToolSuccess, ToolError>;

// May throw; the registry turns what it throws into a ToolError.
using ToolHandler = std::function<QCoro::Task<ToolResult>(nlohmann::json arguments, ToolRunContext context)>;

struct ModelTool {
  QString name;
  QString description;
  // {"type": "object", "properties": {...}, "required": [...]}
  nlohmann::json inputSchema;
  // A successful call of a terminal tool ends the run.
  bool terminal = false;
  ToolHandler handler;
};

// The text that returns a result to the model: the payload, or {"error", "hint"}, written compactly.
QString toolResultText(const ToolResult& result);

// The tool as the dialect's request declares it.
nlohmann::json toolSchemaFor(const ModelTool& tool, WireDialect dialect);

} // namespace corvane
