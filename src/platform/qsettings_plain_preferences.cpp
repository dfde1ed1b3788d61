/*
 * Stores string preferences through QSettings, in the native store or a given INI file. Changes
 * are synced before returning, so the result covers the attempt to save and not just the change in
 * memory.
 */
#include "platform/qsettings_plain_preferences.h"

#include "platform/standard_folders.h"

namespace corvane {

QSettingsPlainPreferences::QSettingsPlainPreferences()
    : settings_(std::make_unique<QSettings>(QString::fromLatin1(kOrganisationName), QString::fromLatin1(kApplicationName))) {}

QSettingsPlainPreferences::QSettingsPlainPreferences(const QString& iniFile)
    : settings_(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}

std::optional<QString> QSettingsPlainPreferences::readString(const QString& key) const {
  const QVariant value = settings_->value(key);
  // An absent key gives an invalid QVariant, which keeps "never stored" apart from a stored empty
  // text.
  if (!value.isValid()) return std::nullopt;
  return value.toString();
}

bool QSettingsPlainPreferences::writeString(const QString& key, const QString& value) {
  settings_->setValue(key, value);
  settings_->sync();
  return settings_->status() == QSettings::NoError;
}

bool QSettingsPlainPreferences::remove(const QString& key) {
  settings_->remove(key);
  settings_->sync();
  return settings_->status() == QSettings::NoError;
}

} // namespace corvane
