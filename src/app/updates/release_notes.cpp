/*
 * Finds the bundled Markdown notes for a version. The exact release is tried first; if that gives
 * nothing, the file names in the release folder are searched for the highest version that is not
 * above the running one, and that file is loaded the same way.
 */
#include "app/updates/release_notes.h"

#include "app/log/errors.h"
#include "app/log/log.h"
#include "app/updates/versions.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace corvane {

std::optional<ReleaseNotes> loadReleaseNotesAsset(const QString& assetsFolder, const QString& version) {
  const QString path = QDir(assetsFolder).filePath(QStringLiteral("docs/releases/v%1.md").arg(version));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    Log::debug(QStringLiteral("[update] no bundled release notes"),
               {ErrorLogField(QStringLiteral("err"), std::make_exception_ptr(FileSystemException(ErrorKind::PathNotFound, file.errorString())))});
    return std::nullopt;
  }
  QString text = QString::fromUtf8(file.readAll());
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  if (text.trimmed().isEmpty()) return std::nullopt;
  return ReleaseNotes{version, text};
}

std::optional<ReleaseNotes> loadCurrentReleaseNotes(const QString& assetsFolder, const QString& runningVersion) {
  static const QRegularExpression kVersion(QStringLiteral("^(\\d+\\.\\d+\\.\\d+)"));
  // Only the leading three numbers count, so "1.4.0-test.3" looks for "v1.4.0.md"; text without
  // them gives no notes.
  const auto match = kVersion.match(runningVersion);
  if (!match.hasMatch()) return std::nullopt;
  if (auto exact = loadReleaseNotesAsset(assetsFolder, match.captured(1))) return exact;

  static const QRegularExpression kAsset(QStringLiteral("^v(\\d+\\.\\d+\\.\\d+)\\.md$"));
  std::optional<QString> best;
  const QStringList names = QDir(QDir(assetsFolder).filePath(QStringLiteral("docs/releases"))).entryList(QDir::Files, QDir::Name);
  for (const auto& name : names) {
    const auto m = kAsset.match(name);
    if (!m.hasMatch()) continue;
    const QString version = m.captured(1);
    if (compareVersions(version, runningVersion) > 0) continue;
    // The best is chosen by version and not by position, because the list is sorted as text, where
    // "v1.10.0.md" comes before "v1.9.0.md". Running 1.4.2 with 1.3.0, 1.4.0 and 1.5.0 bundled
    // picks 1.4.0.
    if (!best || compareVersions(version, *best) > 0) best = version;
  }
  return best ? loadReleaseNotesAsset(assetsFolder, *best) : std::nullopt;
}

} // namespace corvane
