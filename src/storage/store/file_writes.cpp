/*
 * Creates, copies, renames and deletes files, reporting errors as a step name with an error
 * number. New content goes through one function that restricts the file to its owner, writes it
 * and flushes it to disk; whole-file replacement adds a temporary name and a rename. A separate
 * coroutine retries a rename while the file is busy.
 */
#include "storage/store/file_writes.h"

#include "app/log/errors.h"
#include "platform/owner_only_files.h"

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace corvane {

namespace {

[[noreturn]] void failStep(const char* step, int error) {
  throw FileSystemException(QString::fromLatin1(step), error);
}

void syncFile(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
  if (fd < 0) failStep("file could not be reopened to flush it", errno);
  const int result = ::fsync(fd);
  // errno is saved before close(), which may overwrite it.
  const int error = errno;
  ::close(fd);
  if (result != 0) failStep("file could not be flushed to disk", error);
}

} // namespace

void writeNewFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) failStep("file could not be created", EACCES);
  // Every file of the store is its owner's alone, before a byte of it is written.
  if (!restrictToOwner(path)) {
    file.close();
    QFile::remove(path);
    failStep("file could not be made private", EACCES);
  }
  if (file.write(bytes) != bytes.size() || !file.flush()) {
    file.close();
    QFile::remove(path);
    failStep("file could not be written", EIO);
  }
  file.close();
  syncFile(path);
}

bool fileExists(const QString& path) { return QFileInfo::exists(path); }

void removeIfExists(const QString& path) {
  // A missing file counts as success, so callers need no existence check first.
  if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT) failStep("file could not be deleted", errno);
}

int systemRename(const QString& from, const QString& to) {
  return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0 ? 0 : errno;
}

void renameOver(const QString& from, const QString& to) {
  // What is renamed into the store (a plaintext database kept as backup, say) becomes private too.
  restrictToOwner(from);
  if (const int error = systemRename(from, to)) failStep("file could not be renamed", error);
}

void writeFileWhole(const QString& path, const QByteArray& bytes) {
  // The temporary file sits beside the target, so the rename stays within one directory and swaps
  // the content in one step: readers of the path find the old bytes or the new ones, not a
  // mixture.
  const QString temporary = path + QStringLiteral(".tmp");
  writeNewFile(temporary, bytes);
  if (const int error = systemRename(temporary, path)) {
    QFile::remove(temporary);
    failStep("file could not be replaced", error);
  }
}

void copyOver(const QString& from, const QString& to) {
  QFile source(from);
  // The source is opened before the target is touched, so a missing source leaves the target as it
  // was.
  if (!source.open(QIODevice::ReadOnly)) failStep("file could not be read for a copy", ENOENT);
  writeNewFile(to, source.readAll());
}

QCoro::Task<> replaceFileAtomically(QString file, QString target, RenameFunction rename,
                                    std::chrono::milliseconds deadline) {
  QElapsedTimer clock;
  clock.start();
  std::chrono::milliseconds pause(5);
  for (;;) {
    const int error = rename(file, target);
    if (error == 0) co_return;
    // The deadline is checked only after a failed try, so a deadline of 0 still gives one attempt,
    // and the last attempt may start after the deadline.
    if (error != EBUSY || clock.elapsed() >= deadline.count()) failStep("settings file could not be replaced", error);
    co_await QCoro::sleepFor(pause);
    // Pauses run 5, 10, 20, 40, 80 and then stay at 160 ms, because 80 is still below 100 and
    // doubles once more.
    if (pause < std::chrono::milliseconds(100)) pause *= 2;
  }
}

} // namespace corvane
