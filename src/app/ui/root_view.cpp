/*
 * Hosts one screen at a time and applies theme and font to the whole application. setScreen()
 * schedules an off-screen render, which runs paintEvent(); the first paint with a screen in place
 * sets firstFramePainted_ and queues the callback, while later paints just fill the background.
 * applyAppearance() lays a picture of the old look over the new one and fades it out.
 */
#include "app/ui/root_view.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>

namespace corvane {

RootView::RootView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("root_view"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Kept unscaled, so that applyAppearance() starts from the same size each time: 10 pt at 1.5
  // gives 15 pt, and a later 1.2 gives 12 pt, not 18.
  baseFontPointSize_ = QApplication::font().pointSizeF();
  QApplication::setStyle(makeApplicationStyle());
}

void RootView::setFirstFrameCallback(std::function<void()> callback) { firstFrameCallback_ = std::move(callback); }

void RootView::scheduleFirstFrame() {
  QTimer::singleShot(0, this, [this] {
    if (!screen_ || firstFramePainted_) return;
    // A hidden window gets no paint events; rendering into a pixmap runs paintEvent for real.
    QPixmap frame(size().expandedTo(QSize(1, 1)));
    render(&frame);
  });
}

void RootView::setScreen(QWidget* screen) {
  if (screen_) screen_->deleteLater();
  screen_ = screen;
  if (screen) layout()->addWidget(screen);
  scheduleFirstFrame();
}

void RootView::applyAppearance(ThemeMode mode, ColorScheme systemScheme, double textScale) {
  const QPalette palette = paletteFor(mode, systemScheme);
  // The grab has to come before setPalette(), while the view still has its old colours.
  if (isVisible() && palette.color(QPalette::Window) != QApplication::palette().color(QPalette::Window)) fadeFrom(grab());
  QApplication::setPalette(palette);
  QFont font = QApplication::font();
  // A font sized in pixels reports a point size of -1 and is left unscaled.
  if (baseFontPointSize_ > 0) font.setPointSizeF(baseFontPointSize_ * textScale);
  QApplication::setFont(font);
}

void RootView::fadeFrom(const QPixmap& before) {
  auto* overlay = new QLabel(this);
  overlay->setObjectName(QStringLiteral("theme_fade"));
  overlay->setPixmap(before);
  overlay->setGeometry(rect());
  overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* opacity = new QGraphicsOpacityEffect(overlay);
  overlay->setGraphicsEffect(opacity);
  overlay->show();
  overlay->raise();
  auto* fade = new QPropertyAnimation(opacity, "opacity", overlay);
  fade->setDuration(200);
  fade->setStartValue(1.0);
  fade->setEndValue(0.0);
  connect(fade, &QPropertyAnimation::finished, overlay, &QObject::deleteLater);
  fade->start();
}

void RootView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));
  if (!screen_ || firstFramePainted_) return;
  firstFramePainted_ = true;
  if (firstFrameCallback_) {
    // Showing the window from inside a paint would re-enter painting: do it right after.
    QTimer::singleShot(0, this, [callback = firstFrameCallback_] { callback(); });
  }
}

} // namespace corvane
