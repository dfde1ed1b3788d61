/*
 * Publishes the theme from storage or from the user, writing a choice under the same names that
 * load compares against.
 */
#include "settings/theme_mode_notifier.h"

#include "app/log/fire_and_forget.h"
#include "settings/tracked_settings.h"

#include <QPointer>

namespace corvane {

QString enumName(ThemeMode mode) {
  switch (mode) {
    case ThemeMode::system: return QStringLiteral("system");
    case ThemeMode::light: return QStringLiteral("light");
    case ThemeMode::dark: return QStringLiteral("dark");
  }
  return {};
}

void ThemeModeNotifier::build() { fireAndForget(load()); }

void ThemeModeNotifier::publish(ThemeMode mode) {
  value_ = mode;
  emit changed(mode);
}

QCoro::Task<> ThemeModeNotifier::load() {
  // set_ is also true after a load that found a stored text, so further loads then do nothing.
  if (set_) co_return;
  QPointer<ThemeModeNotifier> self(this);
  QCoro::Task<SettingsMap> reading = settings_.readSettingsTracked();
  const SettingsMap map = co_await reading;
  if (!self) co_return;
  const auto it = map.find("theme_mode");
  if (it == map.end() || !it->is_string()) co_return;
  const std::string text = it->get<std::string>();
  // A stored "dark" gives dark, while "Dark" or an unknown text falls through to system and still
  // counts as set.
  publish(text == "light" ? ThemeMode::light : text == "dark" ? ThemeMode::dark : ThemeMode::system);
  set_ = true;
}

QCoro::Task<> ThemeModeNotifier::setMode(ThemeMode mode) {
  publish(mode);
  set_ = true;
  QCoro::Task<> write = settings_.writeKeyTracked("theme_mode", enumName(mode).toStdString());
  co_await write;
}

} // namespace corvane
