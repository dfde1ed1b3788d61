/*
 * Replaces a file in one step through QSaveFile and then flushes the folder that holds it. Each
 * failure becomes a FileSystemException with an errno value, which errnoOf derives from Qt's error
 * and the system's.
 */
#include "interchange/whole_file_write.h"

#include "app/log/errors.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace corvane {

namespace {

// Permission and resource errors map to fixed codes. The others prefer the system's errno and fall
// back to a general code when it is zero.
int errnoOf(QFileDevice::FileError error) {
  switch (error) {
    case QFileDevice::PermissionsError: return EACCES;
    case QFileDevice::OpenError: return errno != 0 ? errno : EACCES;
    case QFileDevice::ResourceError: return ENOSPC;
    default: return errno != 0 ? errno : EIO;
  }
}

void syncFolder(const QString& folder) {
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) throw FileSystemException(QStringLiteral("folder could not be opened to flush it"), errno);
  const int result = ::fsync(fd);
  // Saved before close, which may overwrite errno.
  const int error = errno;
  ::close(fd);
  if (result != 0) throw FileSystemException(QStringLiteral("folder could not be flushed to disk"), error);
}

} // namespace

void writeWholeFile(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  // Successful calls do not reset errno, so an old value could otherwise be reported as the cause.
  errno = 0;
  if (!file.open(QIODevice::WriteOnly))
    throw FileSystemException(QStringLiteral("file could not be created"), errnoOf(file.error()));
  if (file.write(bytes) != bytes.size()) {
    const int error = errnoOf(file.error());
    file.cancelWriting();
    throw FileSystemException(QStringLiteral("file could not be written"), error);
  }
  if (!file.commit()) throw FileSystemException(QStringLiteral("file could not be written"), errnoOf(file.error()));
  syncFolder(QFileInfo(path).absolutePath());
}

} // namespace corvane
