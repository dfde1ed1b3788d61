#pragma once

#include "app/ui/theme.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace corvane {

// The application's root: it fills the main window, carries the theme and text scale, and shows
// the screen of the moment. The window is shown only after this view has painted its first
// frame, so the user never sees an empty, half-built window.
class RootView : public QWidget {
  Q_OBJECT
 public:
  explicit RootView(QWidget* parent = nullptr);

  void setFirstFrameCallback(std::function<void()> callback);
  // Renders the view once off screen on the next turn of the event loop.
  void scheduleFirstFrame();
  // Replaces the screen shown (the previous one is deleted) and asks for the first frame.
  void setScreen(QWidget* screen);
  QWidget* screen() const { return screen_; }

  // A change of theme while the view is shown fades over 200 ms from the old look to the new.
  void applyAppearance(ThemeMode mode, ColorScheme systemScheme, double textScale);

  bool hasPaintedFirstFrame() const { return firstFramePainted_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void fadeFrom(const QPixmap& before);

  std::function<void()> firstFrameCallback_;
  QPointer<QWidget> screen_;
  bool firstFramePainted_ = false;
  qreal baseFontPointSize_ = 0;
};

} // namespace corvane
