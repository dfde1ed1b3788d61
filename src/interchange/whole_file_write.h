#pragma once

#include <QByteArray>
#include <QString>

namespace corvane {

// Writes `bytes` to `path` as one step: into a temporary file beside it that is flushed to disk
// and renamed over the old file, then the folder is flushed so the rename survives a power cut.
// A failure (a full disk, a folder without write access) throws FileSystemException and leaves
// the old file, if any, whole and no temporary file behind.
void writeWholeFile(const QString& path, const QByteArray& bytes);

} // namespace corvane
