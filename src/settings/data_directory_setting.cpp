/*
 * Keeps the chosen data directory and its plain preference in step: the preference is read on
 * build and written or removed on save.
 */
#include "settings/data_directory_setting.h"

#include "platform/plain_preferences.h"
#include "storage/store/session/data_directory.h"

namespace corvane {

void DataDirectorySetting::build() {
  publish(QString());
  publish(preferences_.readString(QString::fromLatin1(kDataDirectoryPreference)).value_or(QString()));
}

void DataDirectorySetting::publish(const QString& directory) {
  value_ = directory;
  emit changed(value_);
}

bool saveDataDirectoryPreference(PlainPreferences& preferences, DataDirectorySetting& setting, const QString& directory) {
  const QString trimmed = directory.trimmed();
  const bool stored = trimmed.isEmpty() ? preferences.remove(QString::fromLatin1(kDataDirectoryPreference))
                                        : preferences.writeString(QString::fromLatin1(kDataDirectoryPreference), trimmed);
  // Published only after the preference was stored, so a failed write leaves listeners with the
  // old directory.
  if (stored) setting.publish(trimmed);
  return stored;
}

} // namespace corvane
