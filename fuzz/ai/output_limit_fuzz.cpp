// A provider's refusal of an impossibly large output, read for the ceiling it names.
#include "ai/providers/limits/output_ceiling_probe.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto ceiling = corvane::parseOutputLimitFromError(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  if (ceiling && (*ceiling < 1024 || *ceiling > 2'000'000)) __builtin_trap();
  return 0;
}
