#include "app/entry/app_context.h"

namespace corvane {

AppContext::AppContext(SecureStorage& secureStorage, const QString& defaultDataDirectory)
    : database(keys, [this] { return session.dataDirectory(); }),
      settingsFile(keys, [this] { return session.dataDirectory(); }),
      session({keys, secureStorage, preferences, database, settingsFile, defaultDataDirectory}),
      mapStore(database),
      settings(settingsFile),
      themeMode(settings),
      textScale(settings),
      dataDirectory(preferences),
      updates(settings, UpdateChecker::defaultOptions()) {
  QObject::connect(&session, &DatabaseSession::dataDirectoryChosen, &dataDirectory, &DataDirectorySetting::publish);
  dataDirectory.build();
  themeMode.build();
  textScale.build();
}

} // namespace corvane
