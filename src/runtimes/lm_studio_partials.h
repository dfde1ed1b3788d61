#pragma once

#include "runtimes/local_runtime_driver.h"

#include <QDateTime>
#include <QList>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::runtimes {

// LM Studio's home folders, in the order they are searched: $LMSTUDIO_HOME, then ".lmstudio"
// in the user's home ($USERPROFILE, else $HOME). Unset or empty values give no folder.
QStringList lmStudioHomes(const QProcessEnvironment& environment);
// The "models" folder of each home, in the same order.
QStringList lmStudioModelFolders(const QProcessEnvironment& environment);

// "publisher/model" for a file at least two folders below `folder`; none for a file elsewhere.
std::optional<QString> modelIdFromPartialPath(const QString& folder, const QString& path);

struct WalkEntry {
  QString path;
  qint64 size = 0;
  QDateTime modified;
};

// The files below `root`, at most three folders deep, whose base name matches `pattern`.
// Links are neither followed nor reported; a listing that fails ends the walk with what it has.
// Blocks: call it on a worker.
QList<WalkEntry> walkMatchingFiles(const QString& root, const QRegularExpression& pattern);

// The ".part" files LM Studio is still writing, each reported once. Blocks: call it on a worker.
QList<ActiveDownload> scanPartialDownloads(const QProcessEnvironment& environment);

// Deletes the partial files of the model whose id is `modelId` (ignoring case); a file that
// cannot go (LM Studio holds it) is reported left. Blocks: call it on a worker.
PartialClearResult clearPartialDownloads(const QProcessEnvironment& environment, const QString& modelId);

// True when the file is gone afterwards, also when it was never there.
bool deleteFileIfPresent(const QString& path);

} // namespace corvane::runtimes
