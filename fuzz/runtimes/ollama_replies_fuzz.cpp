// Ollama's replies from a server: the model list, the pull lines, the unload reply and the model
// facts. Each gives its value or a FormatException, never a crash; a cache cost is never negative.
#include "app/log/errors.h"
#include "runtimes/ollama_replies.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
  try {
    (void)corvane::runtimes::readOllamaModelList(body);
  } catch (const corvane::FormatException&) {
  }
  try {
    const auto bytes = corvane::runtimes::readKvBytesPerToken(body);
    if (bytes && *bytes < 0) __builtin_trap();
  } catch (const corvane::FormatException&) {
  }
  (void)corvane::runtimes::readUnloadAcknowledged(body);
  for (const QByteArray& line : body.split('\n')) {
    const auto read = corvane::runtimes::readPullLine(line);
    if (const auto* event = std::get_if<corvane::runtimes::DownloadProgress>(&read)) {
      if (event->finished && !event->error.isEmpty()) __builtin_trap();
    }
  }
  return 0;
}
