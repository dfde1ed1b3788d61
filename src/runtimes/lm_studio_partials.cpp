#include "runtimes/lm_studio_partials.h"

#include <QDirIterator>

#include "app/log/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <utility>

namespace corvane::runtimes {

namespace {

constexpr int kMostComponents = 4;  // the file and at most three folders above it

QString withoutTrailingSeparators(QString path) {
  while (path.endsWith(u'/') || path.endsWith(u'\\')) path.chop(1);
  return path;
}

QString normalised(QString path) { return withoutTrailingSeparators(path.replace(u'\\', u'/')); }

} // namespace

QStringList lmStudioHomes(const QProcessEnvironment& environment) {
  QStringList homes;
  const QString configured = environment.value(QStringLiteral("LMSTUDIO_HOME"));
  if (!configured.isEmpty()) homes.append(withoutTrailingSeparators(configured));
  QString user = environment.value(QStringLiteral("USERPROFILE"));
  if (!environment.contains(QStringLiteral("USERPROFILE"))) user = environment.value(QStringLiteral("HOME"));
  if (!user.isEmpty()) homes.append(withoutTrailingSeparators(user) + QStringLiteral("/.lmstudio"));
  return homes;
}

QStringList lmStudioModelFolders(const QProcessEnvironment& environment) {
  QStringList folders;
  for (const QString& home : lmStudioHomes(environment)) folders.append(home + QStringLiteral("/models"));
  return folders;
}

std::optional<QString> modelIdFromPartialPath(const QString& folder, const QString& path) {
  const QString base = normalised(folder);
  const QString file = normalised(path);
  if (!file.toLower().startsWith(base.toLower() + u'/')) return std::nullopt;
  const QStringList parts = file.mid(base.size() + 1).split(u'/', Qt::SkipEmptyParts);
  if (parts.size() < 3) return std::nullopt;
  return parts[0] + u'/' + parts[1];
}

QList<WalkEntry> walkMatchingFiles(const QString& root, const QRegularExpression& pattern) {
  QList<WalkEntry> found;
  if (!QFileInfo(root).isDir()) return found;
  // Folders still to list, each with the number of components of its path below the root.
  QList<std::pair<QString, int>> folders = {{root, 0}};
  while (!folders.isEmpty()) {
    const auto [folder, depth] = folders.takeLast();
    QDir dir(folder);
    if (!dir.isReadable()) {
      Log::debug(QStringLiteral("[fs] walk stopped early"),
                 {PathLogField(QStringLiteral("root")), CountLogField(QStringLiteral("found"), found.size())});
      return found;
    }
    // The listing's own entry types tell links, folders and files apart without a call per
    // entry; only a matching file is looked at again. Sorted here, on the few names that count.
    QDirIterator listing(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    QStringList below;
    QStringList matching;
    while (listing.hasNext()) {
      listing.next();
      const QFileInfo entry = listing.fileInfo();
      if (entry.isSymLink()) continue;
      if (entry.isDir()) {
        if (depth + 1 < kMostComponents) below.append(entry.filePath());
      } else if (entry.isFile() && pattern.match(listing.fileName()).hasMatch()) {
        matching.append(entry.filePath());
      }
    }
    matching.sort();
    for (const QString& path : matching) {
      QFileInfo fresh(path);
      if (!fresh.exists()) {
        Log::debug(QStringLiteral("[fs] an entry vanished mid-walk"), {PathLogField(QStringLiteral("at"))});
        continue;
      }
      found.append({fresh.filePath(), fresh.size(), fresh.lastModified()});
    }
    // Reversed onto the stack, so folders are listed in name order.
    below.sort();
    for (auto it = below.crbegin(); it != below.crend(); ++it) folders.append({*it, depth + 1});
  }
  return found;
}

QList<ActiveDownload> scanPartialDownloads(const QProcessEnvironment& environment) {
  static const QRegularExpression partial(QStringLiteral("\\.part$"));
  QList<ActiveDownload> downloads;
  QSet<QString> seen;
  for (const QString& folder : lmStudioModelFolders(environment)) {
    // The walk follows no link, so below the folder's real path every path is real already: two
    // homes that are one folder give the same keys, for one resolution per folder.
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QDir base(folder);
    for (const WalkEntry& entry : walkMatchingFiles(folder, partial)) {
      const QString key = canonicalFolder.isEmpty() ? entry.path : canonicalFolder + u'/' + base.relativeFilePath(entry.path);
      if (seen.contains(key)) continue;
      seen.insert(key);
      const auto id = modelIdFromPartialPath(folder, entry.path);
      if (!id) continue;
      downloads.append({.modelId = *id, .bytesOnDisk = entry.size, .lastChange = entry.modified, .partialPath = entry.path});
    }
  }
  return downloads;
}

bool deleteFileIfPresent(const QString& path) {
  QFile file(path);
  if (!file.exists() || file.remove()) return true;
  Log::warn(QStringLiteral("[fs] could not delete the file"),
               {PathLogField(QStringLiteral("file")), TextLogField(QStringLiteral("err"), file.errorString())});
  return false;
}

PartialClearResult clearPartialDownloads(const QProcessEnvironment& environment, const QString& modelId) {
  PartialClearResult result{.supported = true};
  for (const ActiveDownload& download : scanPartialDownloads(environment)) {
    if (download.modelId.compare(modelId, Qt::CaseInsensitive) != 0) continue;
    (deleteFileIfPresent(download.partialPath) ? result.removed : result.left).append(download.partialPath);
  }
  Log::debug(QStringLiteral("[lms] cleared partial downloads"),
             {IdLogField(QStringLiteral("model"), modelId), CountLogField(QStringLiteral("removed"), result.removed.size()),
              CountLogField(QStringLiteral("left"), result.left.size())});
  return result;
}

} // namespace corvane::runtimes
