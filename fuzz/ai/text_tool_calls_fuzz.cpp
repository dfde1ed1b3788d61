// A text-protocol reply: its <tool_call> blocks are read, the visible text is streamed through
// the filter in two pieces, and the calls are written back as the next request carries them.
#include "ai/providers/tools/text_tool_protocol.h"
#include "ai/providers/tools/visible_text_filter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString reply = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  const corvane::TextToolCalls parsed = corvane::parseTextToolCalls(reply);
  (void)corvane::renderToolCallsAsText(parsed.text, parsed.calls);

  corvane::VisibleTextFilter filter;
  const qsizetype half = reply.size() / 2;
  QString shown = filter.push(reply.first(half));
  shown += filter.push(reply.sliced(half));
  shown += filter.flush();
  // Nothing of a tag is shown, and a reply without one is shown whole.
  if (shown.contains(QStringLiteral("<tool_call>"))) std::abort();
  if (!reply.contains(QStringLiteral("<tool_call>")) && shown != reply) std::abort();
  return 0;
}
