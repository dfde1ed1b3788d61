#include "analysis/runs/evidence/evidence_path.h"

#include "analysis/engine/folder/file_tables.h"
#include "analysis/engine/folder/sandbox_limits.h"

#include <QDir>
#include <QSet>
#include <QStringList>

namespace corvane {
namespace {

// Opened by their default application they would run: script interpreters and desktop launchers
// claim these on some systems even though the language table counts them as source.
const QSet<QString> kLaunchedExtensions{"js", "py", "rb", "php", "desktop"};

bool endsInDotOrBlank(const QString& segment) {
  return segment.endsWith(u'.') || segment.back().isSpace();
}

// The segments of a well-formed relative path, or none.
// Not trimmed: a name ending in a blank is refused, since some file systems drop it and would
// reach another file.
std::optional<QStringList> segmentsOf(const QString& path) {
  if (path.isEmpty() || hasControlCharacter(path) || path.startsWith(u'/') || path.startsWith(u'\\') ||
      startsWithDriveLetter(path) || path.contains(u':'))
    return std::nullopt;
  QStringList segments;
  qsizetype start = 0;
  for (qsizetype i = 0; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != u'/' && path[i] != u'\\') continue;
    const QString segment = path.mid(start, i - start);
    start = i + 1;
    if (segment.isEmpty() || segment == QStringLiteral(".")) continue;
    if (segment == QStringLiteral("..") || endsInDotOrBlank(segment)) return std::nullopt;
    segments.append(segment);
  }
  if (segments.isEmpty()) return std::nullopt;
  return segments;
}

bool refusesOpening(const QString& name) {
  const QString extension = fileExtension(name);
  return extension.isEmpty() || !opensDirectly(extension) || kLaunchedExtensions.contains(extension);
}

} // namespace

std::optional<ResolvedEvidencePath> resolveEvidencePath(const QString& root, const QString& relativePath) {
  const QString trimmedRoot = root.trimmed();
  if (!trimmedRoot.startsWith(u'/') || hasControlCharacter(trimmedRoot)) return std::nullopt;
  const auto segments = segmentsOf(relativePath);
  if (!segments) return std::nullopt;

  // cleanPath drops trailing and doubled separators, so "/p/" and "/p" give the same files.
  const QString base = QDir::cleanPath(trimmedRoot);
  const auto join = [](const QString& a, const QString& b) { return joinWithSeparator(a, b, QStringLiteral("/")); };
  ResolvedEvidencePath resolved;
  QString folder = base;
  for (qsizetype i = 0; i + 1 < segments->size(); ++i) {
    const QString inner = join(folder, segments->at(i));
    if (isBundleName(segments->at(i))) {
      QString file = inner;
      for (qsizetype j = i + 1; j < segments->size(); ++j) file = join(file, segments->at(j));
      return ResolvedEvidencePath{file, folder, inner, true};
    }
    folder = inner;
  }
  const QString file = join(folder, segments->back());
  return ResolvedEvidencePath{file, folder, file, refusesOpening(segments->back())};
}

bool isWellFormedEvidencePath(const QString& relativePath) {
  return resolveEvidencePath(QStringLiteral("/"), relativePath).has_value();
}

} // namespace corvane
