/*
 * Builds a snapshot of the desktop's screens on each call, so callers must ask again after screens
 * are added, removed or rescaled.
 */
#include "platform/screen_info.h"

#include <QGuiApplication>
#include <QScreen>

namespace corvane {

QList<ScreenDescription> GuiScreenInfo::screens() const {
  QList<ScreenDescription> result;
  const QScreen* primary = QGuiApplication::primaryScreen();
  for (const QScreen* screen : QGuiApplication::screens()) {
    result.append({screen->name(), screen->geometry(), screen->availableGeometry(), screen->devicePixelRatio(),
                   screen == primary});
  }
  return result;
}

} // namespace corvane
