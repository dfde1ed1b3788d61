#pragma once

#include "platform/plain_preferences.h"

#include <QSettings>

#include <memory>

namespace corvane {

// Plain preferences in the platform's native settings store for organisation and application
// "Corvane" (an INI file under the user's configuration folder here), or in the given INI file.
class QSettingsPlainPreferences final : public PlainPreferences {
 public:
  QSettingsPlainPreferences();
  explicit QSettingsPlainPreferences(const QString& iniFile);

  std::optional<QString> readString(const QString& key) const override;
  bool writeString(const QString& key, const QString& value) override;
  bool remove(const QString& key) override;

 private:
  std::unique_ptr<QSettings> settings_;
};

} // namespace corvane
