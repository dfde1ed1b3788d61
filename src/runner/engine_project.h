#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace corvane {

// What the runner hands to the application library: where it is and how it was started.
struct EngineProject {
  QString dataFolder;          // "data" beside the executable
  QString applicationLibrary;  // "app.so" inside it
  QList<QByteArray> arguments; // UTF-8, without the program name

  static EngineProject fromFolder(const QString& dataFolder);
};

} // namespace corvane
