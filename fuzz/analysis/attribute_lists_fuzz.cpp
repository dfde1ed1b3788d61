// A node's stored attribute list may come from an older version, a received map or a damaged
// file, and a revert must read it all the same: the lenient reader never fails, agrees with the
// strict reader wherever that one accepts the text, and what it reads survives being written and
// read again.
#include "analysis/runs/revert/revert_attributes.h"
#include "app/log/errors.h"
#include "model/json_members.h"
#include "model/reserved_attributes.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace corvane;
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  const NodeAttributeList lenient = parseAttributeList(text);
  try {
    if (decodeNodeAttributes(text) != lenient) __builtin_trap();
  } catch (const FormatException&) {
  }
  if (parseAttributeList(jsonText(attributeListJson(lenient))) != lenient) __builtin_trap();
  return 0;
}
