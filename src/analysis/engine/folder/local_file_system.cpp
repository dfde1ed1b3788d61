#include "analysis/engine/folder/local_file_system.h"

#include "app/log/errors.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace corvane {
namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

[[noreturn]] void fail(const char* what) { throw FileSystemException(QString::fromLatin1(what), errno); }

FsKind kindOf(mode_t mode) {
  if (S_ISLNK(mode)) return FsKind::link;
  if (S_ISDIR(mode)) return FsKind::directory;
  if (S_ISREG(mode)) return FsKind::file;
  return FsKind::missing;
}

// The kind the folder itself records, asking the disk only where it records none.
FsKind kindOfEntry(DIR* folder, const dirent& entry) {
  switch (entry.d_type) {
    case DT_REG: return FsKind::file;
    case DT_DIR: return FsKind::directory;
    case DT_LNK: return FsKind::link;
    case DT_UNKNOWN: break;
    default: return FsKind::missing;
  }
  struct stat info {};
  return ::fstatat(::dirfd(folder), entry.d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 ? kindOf(info.st_mode) : FsKind::missing;
}

// Closes a descriptor on every way out of a read.
struct Descriptor {
  int fd;
  ~Descriptor() { ::close(fd); }
};

QString descriptorPath(int fd) {
  char target[PATH_MAX];
  const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
  const ssize_t length = ::readlink(link.constData(), target, sizeof target - 1);
  if (length < 0) fail("The opened file's location cannot be read.");
  return QFile::decodeName(QByteArray(target, length));
}

// An absolute path without empty, "." or ".." segments: once no link lies on its way, the file it
// opens is at that very path.
bool isPlainAbsolute(const QByteArray& path) {
  if (!path.startsWith('/')) return false;
  for (const QByteArray& segment : path.sliced(1).split('/'))
    if (segment.isEmpty() || segment == "." || segment == "..") return false;
  return true;
}

// Opens a file only when no segment of its path is a link (the kernel checks the whole walk at
// once); -1 otherwise, and on a kernel without openat2.
int openWithoutLinks(const QByteArray& path, int flags) {
#ifdef SYS_openat2
  open_how how{};
  how.flags = std::uint64_t(flags);
  how.resolve = RESOLVE_NO_SYMLINKS;
  return int(::syscall(SYS_openat2, AT_FDCWD, path.constData(), &how, sizeof how));
#else
  errno = ENOSYS;
  return -1;
#endif
}

} // namespace

std::int64_t floorMilliseconds(std::int64_t seconds, std::int64_t nanoseconds) {
  const std::int64_t micros = seconds * 1'000'000 + nanoseconds / 1'000;
  return micros >= 0 ? micros / 1'000 : -((-micros + 999) / 1'000);
}

QString LocalFileSystem::resolve(const QString& path) const {
  // One lookup of the whole path and a read of where the descriptor landed: realpath(3) reads
  // every segment as a link, several system calls for each file of a survey.
  const int fd = ::open(native(path).constData(), O_PATH | O_CLOEXEC);
  if (fd < 0) fail("The path cannot be resolved.");
  const Descriptor guard{fd};
  return descriptorPath(fd);
}

FsKind LocalFileSystem::kind(const QString& path) const {
  struct stat info {};
  if (::lstat(native(path).constData(), &info) != 0) return FsKind::missing;
  return kindOf(info.st_mode);
}

std::int64_t LocalFileSystem::size(const QString& path) const {
  struct stat info {};
  if (::lstat(native(path).constData(), &info) != 0) fail("The file's size cannot be read.");
  return info.st_size;
}

FileBytes LocalFileSystem::readBytes(const QString& path, std::int64_t limit) const {
  // Opening the checked path itself, not following a link put in its place since, and never
  // waiting on a FIFO; the caller checks where the descriptor really leads.
  // A path walked without any link is where the file is, so only a path with a link on its way
  // asks where the descriptor landed.
  const QByteArray nativePath = native(path);
  constexpr int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = isPlainAbsolute(nativePath) ? openWithoutLinks(nativePath, flags) : -1;
  const bool openedAtPath = fd >= 0;
  if (fd < 0 && errno != ENOENT) fd = ::open(nativePath.constData(), flags);
  if (fd < 0) fail("The file cannot be opened.");
  const Descriptor guard{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) fail("The file cannot be looked at.");
  if (!S_ISREG(info.st_mode)) throw FileSystemException(QStringLiteral("The path is not a regular file."), EINVAL);
  FileBytes result{QByteArray(), openedAtPath ? path : descriptorPath(fd)};
  const std::int64_t wanted = limit + 1;
  result.bytes.resize(qsizetype(std::min<std::int64_t>(wanted, std::max<std::int64_t>(info.st_size, 0) + 1)));
  qsizetype filled = 0;
  while (filled < wanted) {
    if (filled == result.bytes.size()) result.bytes.resize(qsizetype(std::min<std::int64_t>(wanted, filled * 2 + 4'096)));
    const ssize_t got = ::read(fd, result.bytes.data() + filled, size_t(result.bytes.size() - filled));
    if (got < 0) {
      if (errno == EINTR) continue;
      fail("The file cannot be read.");
    }
    if (got == 0) break;
    filled += got;
    // The size fstat saw is read: no need to ask once more for the end. A file that grew past it
    // is still read on, up to the limit plus one byte.
    if (filled == info.st_size && filled < result.bytes.size()) break;
  }
  result.bytes.resize(filled);
  return result;
}

std::vector<DirectoryEntry> LocalFileSystem::list(const QString& path) const {
  DIR* folder = ::opendir(native(path).constData());
  if (folder == nullptr) fail("The folder cannot be listed.");
  std::vector<DirectoryEntry> entries;
  int readError = 0;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(folder);
    if (entry == nullptr) {
      readError = errno;
      break;
    }
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    // QFile::decodeName's own decoding, without the copy of the name it makes first.
    entries.push_back({QString::fromLocal8Bit(QByteArrayView(name)), kindOfEntry(folder, *entry)});
  }
  ::closedir(folder);
  if (readError != 0) throw FileSystemException(QStringLiteral("The folder cannot be listed."), readError);
  return entries;
}

std::optional<std::int64_t> LocalFileSystem::modifiedMs(const QString& path) const {
  struct stat info {};
  if (::stat(native(path).constData(), &info) != 0) return std::nullopt;
  return floorMilliseconds(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
}

std::shared_ptr<const ProjectFileSystem> localFileSystem() {
  static const auto shared = std::make_shared<const LocalFileSystem>();
  return shared;
}

QString enumName(FsKind kind) {
  switch (kind) {
    case FsKind::file: return QStringLiteral("file");
    case FsKind::directory: return QStringLiteral("directory");
    case FsKind::link: return QStringLiteral("link");
    case FsKind::missing: return QStringLiteral("missing");
  }
  return {};
}

} // namespace corvane
