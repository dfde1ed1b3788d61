#include "platform/standard_folders.h"

#include <QDir>
#include <QStandardPaths>

namespace corvane {

QString applicationSupportFolder() {
  // Built from the generic location so the folder does not depend on what the running
  // executable told QCoreApplication its names were.
  const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (base.isEmpty()) return {};
  return QDir(base).filePath(QStringLiteral("%1/%2").arg(QLatin1String(kOrganisationName), QLatin1String(kApplicationName)));
}

QString temporaryFolder() { return QDir::tempPath(); }

} // namespace corvane
