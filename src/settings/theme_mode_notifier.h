#pragma once

#include <QCoroTask>
#include <QObject>

namespace corvane {

class TrackedSettings;

enum class ThemeMode { system, light, dark };
QString enumName(ThemeMode mode);

// The chosen theme (`theme_mode`): "light", "dark", anything else is the system's.
class ThemeModeNotifier : public QObject {
  Q_OBJECT

 public:
  explicit ThemeModeNotifier(TrackedSettings& settings) : settings_(settings) {}

  ThemeMode value() const { return value_; }
  // Publishes the default (already the value) and starts the load without waiting for it.
  void build();
  // Loads the stored mode unless one was chosen since start-up.
  QCoro::Task<> load();
  // Publishes at once, then stores the mode; the write's failure reaches the caller.
  QCoro::Task<> setMode(ThemeMode mode);

 signals:
  void changed(ThemeMode mode);

 private:
  void publish(ThemeMode mode);

  TrackedSettings& settings_;
  ThemeMode value_ = ThemeMode::system;
  bool set_ = false;
};

} // namespace corvane
