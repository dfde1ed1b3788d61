/*
 * Drives view moves with one 0-to-1 animation whose progress blends from_ towards target_ into
 * current_. A set target_ means a tween is under way; without one both signal handlers return
 * early.
 */
#include "view/canvas/view_animator.h"

#include "view/canvas/view_transform.h"

namespace corvane {

QEasingCurve viewEasingCurve() {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(0.215, 0.61), QPointF(0.355, 1.0), QPointF(1, 1));
  return curve;
}

ViewAnimator::ViewAnimator(QObject* parent) : QObject(parent) {
  animation_.setDuration(durationMs);
  animation_.setStartValue(0.0);
  animation_.setEndValue(1.0);
  animation_.setEasingCurve(viewEasingCurve());
  connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    if (!target_) return;
    current_ = blendTransforms(from_, *target_, value.toDouble());
    emit changed();
  });
  connect(&animation_, &QVariantAnimation::finished, this, [this] {
    if (!target_) return;
    // Lands on the exact target, free of rounding left by the blend.
    current_ = *target_;
    target_.reset();
    emit changed();
  });
}

void ViewAnimator::animateTo(const QTransform& matrix) {
  if (!animationsEnabled_) {
    jumpTo(matrix);
    return;
  }
  animation_.stop();
  from_ = current_;
  target_ = matrix;
  // Started last, since from_ and target_ must be ready when the first value arrives; from_ is the
  // matrix now shown, so retargeting mid-tween does not jump.
  animation_.start();
}

void ViewAnimator::jumpTo(const QTransform& matrix) {
  stop();
  current_ = matrix;
  emit changed();
}

void ViewAnimator::stop() {
  target_.reset();
  animation_.stop();
}

} // namespace corvane
