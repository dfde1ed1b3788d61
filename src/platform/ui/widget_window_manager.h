/*
 * Adapts a QWidget to the WindowManager interface through a pointer that clears itself when the
 * widget dies, after which title() is empty and the window calls do nothing.
 */
#pragma once

#include "platform/window_manager.h"

#include <QPointer>
#include <QWidget>

namespace corvane {

// The window manager over the runner's top-level widget.
class WidgetWindowManager : public WindowManager {
  Q_OBJECT
 public:
  explicit WidgetWindowManager(QWidget* window);

  void ensureInitialized() override;
  void setTitle(const QString& title) override;
  QString title() const override;
  void setPreventClose(bool prevent) override;
  void hide() override;
  void destroy() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> window_;
  bool preventClose_ = false;
  // Keeps the filter from being installed again; stays false while there is no window.
  bool initialized_ = false;
};

} // namespace corvane
