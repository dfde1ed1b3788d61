/*
 * Puts fixed advice on when to call tools and when to answer in front of the caller's own
 * instructions, which follow unchanged.
 */
#include "ai/map/prompts/tool_preamble.h"

namespace corvane {

QString withToolPreamble(const ToolInstructions& instructions) {
  return QStringLiteral("You can call tools to look things up. Call one whenever the instructions below ask for it, and "
                        "whenever you need a fact you do not have; never invent what a tool would return. When you have "
                        "enough, answer in plain text without calling another tool.\n\n") +
         instructions.text;
}

} // namespace corvane
