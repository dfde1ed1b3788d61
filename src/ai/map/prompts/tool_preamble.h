#pragma once

#include <QString>

namespace corvane {

// What a tool-using prompt asks of the model after the shared preamble.
struct ToolInstructions {
  QString text;
};

// The preamble every tool-using prompt starts with (extend, chat, research and the codebase
// analysis), a blank line, then the instructions.
QString withToolPreamble(const ToolInstructions& instructions);

} // namespace corvane
