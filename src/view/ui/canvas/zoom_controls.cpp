/*
 * Builds a vertical strip of zoom buttons that changes no zoom itself. A click is only passed on
 * as a request signal, and the strip shows another level once `setScale` is called with it, which
 * also disables a button at its end of the range. The constructor creates the children before it
 * calls `setScale`, because that method dereferences them.
 */
#include "view/ui/canvas/zoom_controls.h"

#include "view/canvas/view_transform.h"

#include <QAccessible>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace corvane {

namespace {

QToolButton* makeButton(QWidget* parent, const QString& name, const QString& text, const QString& tooltip) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setText(text);
  button->setToolTip(tooltip);
  button->setAutoRaise(true);
  button->setFixedSize(48, 40);
  return button;
}

} // namespace

ZoomControls::ZoomControls(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("zoom_controls"));
  setFrameShape(QFrame::NoFrame);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 4, 0, 4);
  column->setSpacing(0);
  zoomIn_ = makeButton(this, QStringLiteral("zoom_in"), QStringLiteral("+"), QStringLiteral("Zoom in (Ctrl+=)"));
  level_ = makeButton(this, QStringLiteral("zoom_level"), QStringLiteral("100%"),
                      QStringLiteral("Reset zoom to 100% (Ctrl+0)"));
  // Replaces the 48 by 40 size that `makeButton` has just fixed.
  level_->setFixedSize(48, 48);
  level_->setAccessibleDescription(QStringLiteral("Reset zoom to 100%"));
  zoomOut_ = makeButton(this, QStringLiteral("zoom_out"), QStringLiteral("−"), QStringLiteral("Zoom out (Ctrl+-)"));
  divider_ = new QFrame(this);
  divider_->setObjectName(QStringLiteral("zoom_divider"));
  divider_->setFrameShape(QFrame::HLine);
  divider_->setFixedWidth(32);
  fit_ = makeButton(this, QStringLiteral("zoom_fit"), QStringLiteral("⤢"), QStringLiteral("Fit to screen (Ctrl+1)"));
  for (QWidget* w : {static_cast<QWidget*>(zoomIn_), static_cast<QWidget*>(level_), static_cast<QWidget*>(zoomOut_),
                     static_cast<QWidget*>(divider_), static_cast<QWidget*>(fit_)})
    column->addWidget(w, 0, Qt::AlignHCenter);
  connect(zoomIn_, &QToolButton::clicked, this, &ZoomControls::zoomInRequested);
  connect(zoomOut_, &QToolButton::clicked, this, &ZoomControls::zoomOutRequested);
  connect(level_, &QToolButton::clicked, this, &ZoomControls::resetRequested);
  connect(fit_, &QToolButton::clicked, this, &ZoomControls::fitRequested);
  setScale(1);
  setColors(Qt::white, Qt::black);
}

void ZoomControls::setScale(double scale) {
  // Rounds to the nearest whole percent, so a scale of 1.256 reads "126%" and 0.333 reads "33%".
  const int percent = int(std::lround(scale * 100));
  level_->setText(QString::number(percent) + QLatin1Char('%'));
  level_->setAccessibleName(QStringLiteral("Zoom ") + QString::number(percent) + QLatin1Char('%'));
  // The margin of 1e-6 absorbs floating-point error: a scale that repeated multiplication leaves a
  // hair short of the limit still disables the button.
  zoomIn_->setEnabled(scale < zoom::maxScale - 1e-6);
  zoomOut_->setEnabled(scale > zoom::minScale + 1e-6);
}

void ZoomControls::setColors(const QColor& panel, const QColor& text) {
  // The first rule matches the object name set in the constructor, so the two must change
  // together. The text colour at alpha 90 of 255 serves both the border and the disabled buttons.
  setStyleSheet(QStringLiteral("#zoom_controls { border-radius: 14px; background: %1; border: 1px solid %3; }"
                               " QToolButton { color: %2; border: none; font-size: 15px; }"
                               " QToolButton:disabled { color: %3; }")
                    .arg(panel.name(), text.name(),
                         QStringLiteral("rgba(%1, %2, %3, 90)").arg(text.red()).arg(text.green()).arg(text.blue())));
}

void ZoomControls::setCompact(bool compact) {
  compact_ = compact;
  level_->setVisible(!compact);
  divider_->setVisible(!compact);
  fit_->setVisible(!compact);
  // Hidden widgets take no room in the layout, but the strip keeps its old size until it is fitted
  // to the new size hint.
  adjustSize();
}

} // namespace corvane
