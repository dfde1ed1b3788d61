#include "platform/owner_only_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane {

namespace {

constexpr mode_t kOwnerFolder = S_IRWXU;
constexpr mode_t kOwnerFile = S_IRUSR | S_IWUSR;

QByteArray native(const QString& path) { return QFile::encodeName(path); }

} // namespace

bool makeOwnerOnlyFolder(const QString& path) {
  const QString absolute = QDir::cleanPath(QDir(path).absolutePath());
  // The missing folders, innermost first, found by walking up to the first one that exists.
  QStringList missing;
  for (QString at = absolute; !QFileInfo::exists(at); at = QFileInfo(at).path()) {
    missing.prepend(at);
    if (QFileInfo(at).path() == at) break;
  }
  for (const QString& folder : std::as_const(missing)) {
    // mkdir applies the umask, which may only take bits away from 0700; chmod makes it exact.
    if (::mkdir(native(folder).constData(), kOwnerFolder) != 0 && errno != EEXIST) return false;
    ::chmod(native(folder).constData(), kOwnerFolder);
  }
  return QFileInfo(absolute).isDir();
}

bool restrictToOwner(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) return false;
  return ::chmod(native(path).constData(), info.isDir() ? kOwnerFolder : kOwnerFile) == 0;
}

bool createOwnerOnlyFile(const QString& path) {
  const int fd = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kOwnerFile);
  if (fd < 0) return errno == EEXIST;
  const bool restricted = ::fchmod(fd, kOwnerFile) == 0;
  ::close(fd);
  return restricted;
}

} // namespace corvane
