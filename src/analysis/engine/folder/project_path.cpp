/*
 * Checks and compares paths purely as text. normaliseProjectPath takes a path as a caller typed it
 * and either returns a clean relative form or throws; the functions that build a SandboxViolation
 * only return it, leaving the throw to their caller. The comparison functions at the end expect
 * absolute paths whose links are already resolved, since they do not interpret ".." or links
 * themselves.
 */
#include "analysis/engine/folder/project_path.h"

#include "analysis/engine/folder/sandbox_limits.h"


namespace corvane {
namespace {

bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool isAbsoluteForm(const QString& path) {
  // A drive letter is enough without a slash, so "C:src" is absolute too. Of the names starting
  // with "~", only "~" alone and "~/…" count.
  const bool driveLetter = path.size() >= 2 && isAsciiLetter(path[0]) && path[1] == u':';
  return path.startsWith(u'/') || path == u"~" || path.startsWith(u"~/") || driveLetter;
}

// "^(con|prn|aux|nul|com[1-9]|lpt[1-9])$" in any letter case.
bool isDeviceName(const QString& stem) {
  const QString lower = stem.toLower();
  if (lower.size() == 3) return lower == u"con" || lower == u"prn" || lower == u"aux" || lower == u"nul";
  // The fourth character must be 1 to 9: "com1" is a device name, "com0" and "com10" are not.
  return lower.size() == 4 && (lower.startsWith(u"com") || lower.startsWith(u"lpt")) && lower[3] >= u'1' && lower[3] <= u'9';
}

SandboxViolation invalidPath() {
  return SandboxViolation(SandboxRefusal::missing, QStringLiteral("That is not a valid path."), relativePathHint());
}

} // namespace

QString relativePathHint() {
  return QStringLiteral("Use a path relative to the project folder, such as \"src/main.dart\", without \"..\".");
}

bool isInvalidPathSegment(const QString& segment) {
  if (segment.contains(u':') || segment.endsWith(u'.') || segment.endsWith(u' ')) return true;
  // Only the part before the first dot matters, less its trailing blanks: "nul.tar.gz" and "con
  // .txt" are both refused. A name such as ".gitignore" has an empty stem and passes.
  QString stem = segment.section(u'.', 0, 0);
  while (!stem.isEmpty() && stem.back().isSpace()) stem.chop(1);
  return isDeviceName(stem);
}

QString normaliseProjectPath(const QString& path) {
  // Backslashes are turned before the test for absolute forms, so that "\src" is refused just as
  // "/src" is.
  const QString trimmed = path.trimmed().replace(u'\\', u'/');
  if (trimmed.contains(QChar(u'\0'))) throw invalidPath();
  if (isAbsoluteForm(trimmed))
    throw SandboxViolation(SandboxRefusal::outsideRoot,
                           QStringLiteral("Paths are relative to the project folder; \"") + path + QStringLiteral("\" is not."),
                           relativePathHint());
  QStringList kept;
  for (const QString& segment : trimmed.split(u'/', Qt::SkipEmptyParts)) {
    // "." and ".." are handled before isInvalidPathSegment, which would refuse both for their
    // trailing dot and give ".." the wrong refusal.
    if (segment == u".") continue;
    if (segment == u"..")
      throw SandboxViolation(SandboxRefusal::outsideRoot,
                             QStringLiteral("The path \"") + path + QStringLiteral("\" leaves the project folder."),
                             relativePathHint());
    if (isInvalidPathSegment(segment)) throw invalidPath();
    kept << segment;
  }
  // For example, ".\src//main.dart" becomes "src/main.dart".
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
  // The last segment is tested as well, so a file that bears an ignored folder name also matches.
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
  // The closing separator keeps siblings apart: "/p/app" does not contain "/p/app2/x". For the
  // root it is not doubled, as "//" would match no child.
  const QString prefix = parent.endsWith(u'/') ? parent : parent + u'/';
  return child.startsWith(prefix) && child.size() > prefix.size();
}

QStringList relativePathParts(const QString& parent, const QString& child) {
  if (!isWithinPath(parent, child)) return {};
  const QString prefix = parent.endsWith(u'/') ? parent : parent + u'/';
  // "/p" and "/p/src/a.c" give "src" and "a.c".
  return child.mid(prefix.size()).split(u'/', Qt::SkipEmptyParts);
}

} // namespace corvane
