// Streamed tool-call fragments of one turn: the input is cut at byte 0x01 into fragments, whose
// first byte picks the index (-1 to 3) and whether it names a call, a thinking block or nothing.
// The gathered calls are written back as the next request carries them.
#include "ai/providers/tools/text_tool_protocol.h"
#include "ai/providers/tools/tool_call_accumulator.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  corvane::ToolCallAccumulator accumulator;
  size_t start = 0;
  while (start < input.size()) {
    size_t end = input.find('\x01', start);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view piece = input.substr(start, end - start);
    start = end + 1;
    if (piece.empty()) continue;
    const auto selector = static_cast<unsigned char>(piece[0]);
    corvane::ToolCallFragment fragment;
    fragment.index = int(selector % 5) - 1;
    const unsigned naming = (selector / 5) % 4;
    if (naming == 1) fragment.name = QStringLiteral("tool");
    if (naming == 2) fragment.name = QStringLiteral("#thinking");
    if (naming == 3) fragment.name = QStringLiteral("#redacted_thinking");
    if ((selector / 20) % 2 == 1) fragment.id = QStringLiteral("id");
    fragment.arguments = QString::fromUtf8(piece.substr(1));
    accumulator.add(fragment);
  }
  const QList<corvane::ToolCall> calls = accumulator.calls();
  for (const corvane::ToolCall& call : calls) {
    if (!call.arguments.is_object()) std::abort();
  }
  (void)accumulator.thinkingBlocks();
  (void)corvane::renderToolCallsAsText({}, calls);
  return 0;
}
