/*
 * Hands out each sheet's one measurer, filling the null slot that operator[] inserts for a new id.
 */
#include "editor/screen/sheet_measurers.h"

namespace corvane {

NodeMeasurer& SheetMeasurers::measurer(const QString& sheetId) {
  auto& held = measurers_[sheetId];
  if (!held) held = std::make_unique<NodeMeasurer>();
  return *held;
}

} // namespace corvane
