/*
 * Registers the DejaVu faces with Qt and returns that family at the requested size.
 */
#include "pinned_fonts.h"

#include <QFontDatabase>

namespace corvane::test {

QFont pinnedFont(qreal pointSize) {
  // Runs on the first call only, so repeated calls do not register the files again.
  static const bool loaded = [] {
    for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Oblique.ttf", "DejaVuSans-Bold.ttf",
                             "DejaVuSans-BoldOblique.ttf", "DejaVuSansMono.ttf"})
      QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/") + QLatin1String(file));
    return true;
  }();
  (void)loaded;
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSizeF(pointSize);
  return font;
}

} // namespace corvane::test
