/*
 * Text rules for keys, titles and cited paths, with no state beyond regular expressions built once
 * on first use.
 */
#include "analysis/engine/tools/map_rules.h"

#include <QRegularExpression>

#include <algorithm>

namespace corvane {

bool isAnalysisKey(const QString& text) {
  static const QRegularExpression form(QStringLiteral("^[a-z][a-z0-9_]*(\\.[a-z0-9_]+)*$"));
  return text.size() <= 80 && form.match(text).hasMatch();
}

std::optional<QString> normaliseEvidencePath(const QString& text) {
  static const QRegularExpression lineSuffix(QStringLiteral(":\\d+(-\\d+)?$"));
  QString path = text.trimmed();
  path.replace(u'\\', u'/');
  // Cut before the slashes are trimmed, so that "src/:12" becomes "src/" and then "src". The other
  // order would leave the slash on.
  path.remove(lineSuffix);
  while (path.startsWith(QStringLiteral("./"))) path.remove(0, 2);
  while (path.endsWith(u'/')) path.chop(1);
  if (path.isEmpty()) return std::nullopt;
  return path;
}

bool looksLikePath(const QString& title) {
  // The first form takes a dot after a non-digit ("Node.js"), the second a digit before a
  // non-digit ("3.txt"). "2.5" fits neither.
  static const QRegularExpression dotted(QStringLiteral("[^\\s\\d.]\\.[^\\s.]|\\d\\.[^\\s\\d.]"));
  const QString trimmed = title.trimmed();
  if (dotted.match(trimmed).hasMatch()) return true;
  // A slash counts only in a title without spaces: "src/app" is a path, "Read / write" is not.
  if (std::any_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c.isSpace(); })) return false;
  return trimmed.contains(u'/') || trimmed.contains(u'\\');
}

QString citablePathsHint(const QSet<QString>& shown) {
  if (shown.isEmpty()) return {};
  QStringList paths(shown.begin(), shown.end());
  std::sort(paths.begin(), paths.end());
  if (paths.size() > 30) paths = paths.mid(0, 30);
  return QStringLiteral(" Paths you may cite include: ") + paths.join(QStringLiteral(", ")) + u'.';
}

} // namespace corvane
