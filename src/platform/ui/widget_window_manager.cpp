/*
 * Drives a top-level widget and watches it through an event filter. Once ensureInitialized has
 * installed the filter, a close event becomes closeRequested while preventClose_ is set; before
 * that call the flag has no effect.
 */
#include "platform/ui/widget_window_manager.h"

#include <QCloseEvent>

namespace corvane {

WidgetWindowManager::WidgetWindowManager(QWidget* window) : window_(window) {}

void WidgetWindowManager::ensureInitialized() {
  if (initialized_ || !window_) return;
  window_->installEventFilter(this);
  initialized_ = true;
}

void WidgetWindowManager::setTitle(const QString& title) {
  if (window_) window_->setWindowTitle(title);
}

QString WidgetWindowManager::title() const { return window_ ? window_->windowTitle() : QString(); }

void WidgetWindowManager::setPreventClose(bool prevent) { preventClose_ = prevent; }

void WidgetWindowManager::hide() {
  if (window_) window_->hide();
}

void WidgetWindowManager::destroy() {
  if (!window_) return;
  // Cleared first, or the filter would hold back this very close and emit closeRequested instead.
  preventClose_ = false;
  window_->close();
}

bool WidgetWindowManager::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::Close && preventClose_) {
    event->ignore();
    emit closeRequested();
    // True ends delivery, so the widget's own closeEvent does not run.
    return true;
  }
  return WindowManager::eventFilter(watched, event);
}

} // namespace corvane
