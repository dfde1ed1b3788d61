// A provider's answer to the model list: sorted ids or a FormatException, nothing else; LM
// Studio's own list: ids or none, never a failure.
#include "ai/providers/limits/model_list.h"
#include "app/log/errors.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
  (void)corvane::readLmStudioModelIds(body);
  try {
    const QStringList ids = corvane::readModelIds(body);
    if (!std::is_sorted(ids.begin(), ids.end())) __builtin_trap();
  } catch (const corvane::FormatException&) {
  }
  return 0;
}
