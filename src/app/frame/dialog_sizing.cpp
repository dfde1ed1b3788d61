/*
 * Plain size arithmetic for dialogs; no widget is touched.
 */
#include "app/frame/dialog_sizing.h"

#include <algorithm>

namespace corvane {

SizeConstraints fitDialogToScreen(const SizeConstraints& normal, bool expanded, QSize screen) {
  return expanded ? SizeConstraints{screen, screen} : normal;
}

double computeDialogHeight(QSize screen, double fraction, double minimum, double maximum) {
  const double height = screen.height();
  if (height <= 64) return height;
  if (screen.width() < 600) return (height - 64) * 0.94;
  // Both bounds shrink with the screen: at a height of 400 they become 336, which then wins over
  // 400 * 0.75 = 300.
  const double low = std::min(minimum, height - 64);
  const double high = std::min(maximum, height - 64);
  // std::clamp needs ordered bounds, hence the std::max for a `maximum` below `minimum`.
  return std::clamp(height * fraction, low, std::max(low, high));
}

int dialogWidthIn(QSize window, int preferred) { return std::min(preferred, std::max(320, window.width() - 32)); }

} // namespace corvane
