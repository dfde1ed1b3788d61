/*
 * Holds the light and dark palettes and picks the colour of an analysis mark. Both palettes are
 * filled by position, so their values must follow the member order of CanvasTheme; two swapped
 * colours would still compile.
 */
#include "view/canvas/canvas_theme.h"

#include "view/canvas/analysis_marks.h"

namespace corvane {

QColor CanvasTheme::markColor(AnalysisMarkKind kind) const {
  // Without a default label, compilers can warn when a new kind is not handled.
  switch (kind) {
    case AnalysisMarkKind::stale: return markStale;
    case AnalysisMarkKind::incomplete: return markIncomplete;
    case AnalysisMarkKind::truncated: return markTruncated;
  }
  return markStale;
}

CanvasTheme CanvasTheme::light() {
  return {QColor(0xF6F7FB), QColor(0x3F51B5), QColor(0xFFFFFF), QColor(0xFFFFFF), QColor(0x1B1C22), QColor(0x767680),
          QColor(0x9AA0B4), QColor(0x7C4DFF), QColor(0x8D6E63), QColor(0xD84315), QColor(0x1565C0), QColor(0xFFFFFF)};
}

CanvasTheme CanvasTheme::dark() {
  return {QColor(0x15161C), QColor(0x9FA8DA), QColor(0x1A237E), QColor(0x262833), QColor(0xE4E4EC), QColor(0x9A9AA6),
          QColor(0x5F6580), QColor(0xB39DDB), QColor(0xBCAAA4), QColor(0xFF8A65), QColor(0x90CAF9), QColor(0x2C2E3A)};
}

} // namespace corvane
