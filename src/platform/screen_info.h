#pragma once

#include <QList>
#include <QRect>
#include <QString>

namespace corvane {

struct ScreenDescription {
  QString name;
  QRect geometry;          // device-independent pixels
  QRect availableGeometry;
  double devicePixelRatio = 1.0;
  bool primary = false;
};

// The screens of the desktop and their sizes.
class ScreenInfo {
 public:
  virtual ~ScreenInfo() = default;
  virtual QList<ScreenDescription> screens() const = 0;
};

class GuiScreenInfo : public ScreenInfo {
 public:
  QList<ScreenDescription> screens() const override;
};

} // namespace corvane
