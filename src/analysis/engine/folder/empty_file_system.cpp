/*
 * Stands in for a disk whose one path is "/", answering from the argument alone without a system
 * call.
 */
#include "analysis/engine/folder/empty_file_system.h"

#include "app/log/errors.h"

#include <cerrno>

namespace corvane {
namespace {

[[noreturn]] void noSuchPath() { throw FileSystemException(QStringLiteral("The path does not exist."), ENOENT); }

} // namespace

QString EmptyFileSystem::resolve(const QString& path) const {
  if (path != u"/") noSuchPath();
  return path;
}

FsKind EmptyFileSystem::kind(const QString& path) const { return path == u"/" ? FsKind::directory : FsKind::missing; }

// Throws for "/" as well, since a folder has no bytes to count or read.
std::int64_t EmptyFileSystem::size(const QString&) const { noSuchPath(); }

FileBytes EmptyFileSystem::readBytes(const QString&, std::int64_t) const { noSuchPath(); }

// No entries for any path, so a walk that starts at "/" ends there.
std::vector<DirectoryEntry> EmptyFileSystem::list(const QString&) const { return {}; }

std::optional<std::int64_t> EmptyFileSystem::modifiedMs(const QString&) const { return std::nullopt; }

} // namespace corvane
