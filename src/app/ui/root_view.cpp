#include "app/ui/root_view.h"

#include <QPainter>
#include <QPixmap>
#include <QTimer>

namespace corvane {

RootView::RootView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("root_view"));
  setAutoFillBackground(false);
}

void RootView::setFirstFrameCallback(std::function<void()> callback) { firstFrameCallback_ = std::move(callback); }

void RootView::scheduleFirstFrame() {
  QTimer::singleShot(0, this, [this] {
    if (!contentReady_ || firstFramePainted_) return;
    // A hidden window gets no paint events; rendering into a pixmap runs paintEvent for real.
    QPixmap frame(size().expandedTo(QSize(1, 1)));
    render(&frame);
  });
}

void RootView::showEmptyContent() {
  contentReady_ = true;
  scheduleFirstFrame();
}

void RootView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));
  if (!contentReady_ || firstFramePainted_) return;
  firstFramePainted_ = true;
  if (firstFrameCallback_) {
    // Showing the window from inside a paint would re-enter painting: do it right after.
    QTimer::singleShot(0, this, [callback = firstFrameCallback_] { callback(); });
  }
}

} // namespace corvane
