// Model replies asked for map edits: the text goes through all five readings as the edit loop
// gives it to them, and every edit they return is written out as the record's JSON form.
#include "ai/map/edits/map_edit_readings.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void requireWritable(const std::optional<corvane::MapEdits>& edits, bool complete) {
  if (!edits) return;
  for (const corvane::MapEdit& edit : *edits) {
    if (complete && !edit.isComplete()) std::abort();
    (void)edit.toJson().dump();
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString reply = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  // Only the default reading's wrapped form returns edits without checking them.
  requireWritable(corvane::readMapEdits(reply), false);
  requireWritable(corvane::readMapEditsWithBareKeys(reply), true);
  requireWritable(corvane::readMapEditsRepaired(reply), true);
  requireWritable(corvane::readMapEditsPlain(reply), true);
  requireWritable(corvane::readMapEditsStripped(reply), true);
  return 0;
}
