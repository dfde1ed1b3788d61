#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>

namespace corvane {

// File steps of the encrypted store. Every failure is a FileSystemException that names the step,
// never the path (paths can hold the user's name). Every file they write or rename is left
// readable and writable by its owner only.

// Creates or truncates `path` and writes `bytes` to it, flushed to disk; a failed write leaves no
// file behind.
void writeNewFile(const QString& path, const QByteArray& bytes);
// Writes `bytes` to a sibling temporary file, flushes it to disk and renames it over `path`.
void writeFileWhole(const QString& path, const QByteArray& bytes);
// Deletes `path` when it exists.
void removeIfExists(const QString& path);
// Renames `from` over `to` (replacing it), as one step of the file system.
void renameOver(const QString& from, const QString& to);
// Copies `from` to `to`, replacing it, flushed to disk.
void copyOver(const QString& from, const QString& to);
bool fileExists(const QString& path);

// The rename of `replaceFileAtomically`; returns 0 or the errno of the failure. Replaceable so
// tests can make it fail.
using RenameFunction = std::function<int(const QString& from, const QString& to)>;
int systemRename(const QString& from, const QString& to);

// Renames `file` over `target`. While the rename fails with EBUSY (the file held open for a
// moment by another process) and less than `deadline` has passed, it waits 5 ms, then twice as
// long each time while the pause is below 100 ms, and tries again; other errors and the same
// error after the deadline throw FileSystemException.
QCoro::Task<> replaceFileAtomically(QString file, QString target, RenameFunction rename = systemRename,
                                    std::chrono::milliseconds deadline = std::chrono::seconds(2));

} // namespace corvane
