#pragma once

#include "ai/providers/tools/model_tool.h"

#include <QString>

#include <nlohmann/json.hpp>

namespace corvane {

// An article tool: it may run only with egress to the article data's host, and article data that
// cannot be read just now becomes a ToolError the model can work around. Not terminal.
ModelTool makeArticleTool(QString name, QString description, nlohmann::json properties, nlohmann::json required,
                          ToolHandler handler);

// A code tool: it may run only with local file access, and a refused file access goes back to the
// model with its message and hint. Not terminal.
ModelTool makeCodebaseTool(QString name, QString description, nlohmann::json properties, nlohmann::json required,
                           ToolHandler handler);

} // namespace corvane
