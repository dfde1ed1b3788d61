#include "app/frame/progress_circle.h"

#include <QPainter>
#include <QPainterPath>

namespace corvane {

ProgressCircle::ProgressCircle(int diameter, QWidget* parent) : QWidget(parent), diameter_(diameter) {
  setObjectName(QStringLiteral("progress_circle"));
  setFixedSize(diameter, diameter);
  timer_.setInterval(16);
  connect(&timer_, &QTimer::timeout, this, [this] {
    // 8 degrees every 16 ms makes a full turn in 45 steps, about 0.72 s.
    angle_ = (angle_ + 8) % 360;
    update();
  });
}

void ProgressCircle::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal stroke = std::max(2.0, diameter_ / 10.0);
  // Inset by a whole stroke, as the pen reaches half its width outside the box.
  const QRectF box = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
  QColor track = palette().color(QPalette::Highlight);
  track.setAlphaF(0.18);
  painter.setPen(QPen(track, stroke));
  painter.drawEllipse(box);
  painter.setPen(QPen(palette().color(QPalette::Highlight), stroke, Qt::SolidLine, Qt::RoundCap));
  // drawArc counts sixteenths of a degree, counter-clockwise; the minus sign makes the 100-degree
  // arc turn clockwise.
  painter.drawArc(box, -angle_ * 16, 100 * 16);
}

void ProgressCircle::showEvent(QShowEvent*) { timer_.start(); }
void ProgressCircle::hideEvent(QHideEvent*) { timer_.stop(); }

BusyButton::BusyButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent), text_(text), circle_(new ProgressCircle(18, this)) {
  circle_->hide();
}

void BusyButton::setBusy(bool busy) {
  // A repeated `true` must stop here, or the blank text would be saved over the real one.
  if (busy == busy_) return;
  busy_ = busy;
  if (busy) {
    text_ = text();
    icon_ = icon();
    // Keeps the width the text gave the button while the circle stands in for it.
    setMinimumWidth(std::max(minimumWidth(), width()));
    setText(QString());
    setIcon(QIcon());
  } else {
    setText(text_);
    setIcon(icon_);
  }
  setEnabled(!busy);
  circle_->setVisible(busy);
  circle_->move((width() - circle_->width()) / 2, (height() - circle_->height()) / 2);
}

void BusyButton::resizeEvent(QResizeEvent* event) {
  QPushButton::resizeEvent(event);
  circle_->move((width() - circle_->width()) / 2, (height() - circle_->height()) / 2);
}

} // namespace corvane
