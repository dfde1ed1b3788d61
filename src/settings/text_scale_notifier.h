#pragma once

#include <QCoroTask>
#include <QObject>

namespace corvane {

class TrackedSettings;

// The factor applied to all text (`ui_text_scale`); any stored number is taken as it is.
class TextScaleNotifier : public QObject {
  Q_OBJECT

 public:
  explicit TextScaleNotifier(TrackedSettings& settings) : settings_(settings) {}

  double value() const { return value_; }
  void build();
  QCoro::Task<> load();
  QCoro::Task<> setScale(double factor);

 signals:
  void changed(double factor);

 private:
  void publish(double factor);

  TrackedSettings& settings_;
  double value_ = 1.0;
  bool set_ = false;
};

} // namespace corvane
