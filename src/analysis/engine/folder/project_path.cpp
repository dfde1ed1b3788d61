#include "analysis/engine/folder/project_path.h"

#include "analysis/engine/folder/sandbox_limits.h"

#include <QRegularExpression>

namespace corvane {
namespace {

bool isAbsoluteForm(const QString& path) {
  static const QRegularExpression driveLetter(QStringLiteral("^[A-Za-z]:"));
  return path.startsWith(u'/') || path == u"~" || path.startsWith(u"~/") || driveLetter.match(path).hasMatch();
}

SandboxViolation invalidPath() {
  return SandboxViolation(SandboxRefusal::missing, QStringLiteral("That is not a valid path."), relativePathHint());
}

} // namespace

QString relativePathHint() {
  return QStringLiteral("Use a path relative to the project folder, such as \"src/main.dart\", without \"..\".");
}

bool isInvalidPathSegment(const QString& segment) {
  static const QRegularExpression device(QStringLiteral("^(con|prn|aux|nul|com[1-9]|lpt[1-9])$"),
                                         QRegularExpression::CaseInsensitiveOption);
  if (segment.contains(u':') || segment.endsWith(u'.') || segment.endsWith(u' ')) return true;
  QString stem = segment.section(u'.', 0, 0);
  while (!stem.isEmpty() && stem.back().isSpace()) stem.chop(1);
  return device.match(stem).hasMatch();
}

QString normaliseProjectPath(const QString& path) {
  const QString trimmed = path.trimmed().replace(u'\\', u'/');
  if (trimmed.contains(QChar(u'\0'))) throw invalidPath();
  if (isAbsoluteForm(trimmed))
    throw SandboxViolation(SandboxRefusal::outsideRoot,
                           QStringLiteral("Paths are relative to the project folder; \"") + path + QStringLiteral("\" is not."),
                           relativePathHint());
  QStringList kept;
  for (const QString& segment : trimmed.split(u'/', Qt::SkipEmptyParts)) {
    if (segment == u".") continue;
    if (segment == u"..")
      throw SandboxViolation(SandboxRefusal::outsideRoot,
                             QStringLiteral("The path \"") + path + QStringLiteral("\" leaves the project folder."),
                             relativePathHint());
    if (isInvalidPathSegment(segment)) throw invalidPath();
    kept << segment;
  }
  return kept.join(u'/');
}

SandboxViolation ignoredPathViolation(const QString& relative) {
  return SandboxViolation(SandboxRefusal::deniedPath,
                          u'"' + relative + QStringLiteral("\" is generated or tooling content and is not part of the analysis."),
                          QStringLiteral("Look at the project's own source folders instead."));
}

SandboxViolation missingPathViolation(const QString& relative) {
  return SandboxViolation(SandboxRefusal::missing,
                          QStringLiteral("There is no \"") + relative + QStringLiteral("\" in the project folder."),
                          QStringLiteral("List the parent folder with code_list_directory first."));
}

bool hasIgnoredSegment(const QStringList& segments) {
  return std::any_of(segments.begin(), segments.end(), [](const QString& s) { return isIgnoredFolderName(s); });
}

QString joinPath(const QString& root, const QStringList& segments) {
  if (segments.isEmpty()) return root;
  return (root.endsWith(u'/') ? root : root + u'/') + segments.join(u'/');
}

bool samePath(const QString& a, const QString& b) {
  auto bare = [](QString p) {
    while (p.size() > 1 && p.endsWith(u'/')) p.chop(1);
    return p;
  };
  return bare(a) == bare(b);
}

bool isWithinPath(const QString& parent, const QString& child) {
  if (samePath(parent, child)) return false;
  const QString prefix = parent.endsWith(u'/') ? parent : parent + u'/';
  return child.startsWith(prefix) && child.size() > prefix.size();
}

QStringList relativePathParts(const QString& parent, const QString& child) {
  if (!isWithinPath(parent, child)) return {};
  const QString prefix = parent.endsWith(u'/') ? parent : parent + u'/';
  return child.mid(prefix.size()).split(u'/', Qt::SkipEmptyParts);
}

} // namespace corvane
