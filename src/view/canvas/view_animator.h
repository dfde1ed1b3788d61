#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QTransform>
#include <QVariantAnimation>

#include <optional>

namespace corvane {

// Holds the view matrix and moves it: at once, or over 200 ms with an ease-out-cubic curve.
// While a tween runs, its target is the base for further steps, so quick steps compound.
class ViewAnimator : public QObject {
  Q_OBJECT
 public:
  static constexpr int durationMs = 200;

  explicit ViewAnimator(QObject* parent = nullptr);

  const QTransform& transform() const { return current_; }
  // The target of a running tween, else the current matrix.
  QTransform base() const { return target_.value_or(current_); }
  bool animating() const { return target_.has_value(); }

  void setAnimationsEnabled(bool enabled) { animationsEnabled_ = enabled; }
  bool animationsEnabled() const { return animationsEnabled_; }

  // Tweens to `matrix`, or jumps when animations are off.
  void animateTo(const QTransform& matrix);
  // Stops any tween and sets `matrix` at once.
  void jumpTo(const QTransform& matrix);
  void stop();

 signals:
  void changed();

 private:
  QVariantAnimation animation_;
  QTransform current_;
  QTransform from_;
  std::optional<QTransform> target_;
  bool animationsEnabled_ = true;
};

// The cubic (0.215, 0.61, 0.355, 1.0) ease-out curve of view moves.
QEasingCurve viewEasingCurve();

} // namespace corvane
