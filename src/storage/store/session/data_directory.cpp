#include "storage/store/session/data_directory.h"

#include "app/log/errors.h"
#include "platform/owner_only_files.h"
#include "platform/plain_preferences.h"

#include <QDir>

namespace corvane {

QString resolveDataDirectory(const PlainPreferences& preferences, const QString& defaultFolder) {
  const QString chosen = preferences.readString(QString::fromLatin1(kDataDirectoryPreference)).value_or(QString()).trimmed();
  const QString folder = chosen.isEmpty() ? defaultFolder : chosen;
  if (folder.isEmpty()) throw FileSystemException(ErrorKind::PathNotFound, QStringLiteral("no data directory is known on this platform"));
  if (!makeOwnerOnlyFolder(folder))
    throw FileSystemException(ErrorKind::PathAccess, QStringLiteral("the data directory could not be created"));
  // The default folder may have been made open to all by an earlier version; one the user chose
  // keeps the mode the user gave it.
  if (chosen.isEmpty()) restrictToOwner(folder);
  return QDir(folder).absolutePath();
}

} // namespace corvane
