#include "platform/local_file_opener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace corvane {

bool DesktopFileOpener::open(const QString& path) {
  const QFileInfo target(path);
  if (!target.exists()) return false;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(target.absoluteFilePath()));
}

} // namespace corvane
