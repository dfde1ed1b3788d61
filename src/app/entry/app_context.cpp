#include "app/entry/app_context.h"

namespace corvane {

AppContext::AppContext(SecureStorage& secureStorage, const QString& defaultDataDirectory)
    : database(keys, [this] { return session.dataDirectory(); }),
      settingsFile(keys, [this] { return session.dataDirectory(); }),
      session({keys, secureStorage, preferences, database, settingsFile, defaultDataDirectory}),
      mapStore(database),
      mapList(mapStore),
      documents(mapStore),
      histories(mapStore, documents),
      settings(settingsFile),
      themeMode(settings),
      textScale(settings),
      dataDirectory(preferences),
      mapSort(settings),
      updates(settings, UpdateChecker::defaultOptions()) {
  QObject::connect(&session, &DatabaseSession::dataDirectoryChosen, &dataDirectory, &DataDirectorySetting::publish);
  dataDirectory.build();
  themeMode.build();
  textScale.build();
  mapSort.build();
}

} // namespace corvane
