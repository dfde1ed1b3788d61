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

} // namespace corvane
