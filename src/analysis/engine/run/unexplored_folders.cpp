/*
 * Finds sizeable source folders that the evidence never touched, by reducing both inputs to sets
 * of path prefixes. Evidence paths mark each of their prefixes as covered, source counts are
 * summed into each prefix of their folder, and the two are then compared folder by folder.
 */
#include "analysis/engine/run/unexplored_folders.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <optional>

namespace corvane {

namespace {

constexpr qint64 kFewestListed = 5;

// None means the path is rejected; an empty list means it had no named segments. Empty parts are
// skipped, so a leading or doubled separator makes no difference.
std::optional<QStringList> segmentsOf(const QString& path) {
  static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
  QStringList segments;
  for (const QString& segment : path.split(separators, Qt::SkipEmptyParts)) {
    if (segment == QLatin1String("..")) return std::nullopt;
    if (segment != QLatin1String(".")) segments << segment;
  }
  return segments;
}

// Every leading part of the path, joined by "/", shortest first.
QStringList prefixesOf(const QStringList& segments) {
  QStringList prefixes;
  QString prefix;
  for (const QString& segment : segments) {
    prefix = prefix.isEmpty() ? segment : prefix + u'/' + segment;
    prefixes << prefix;
  }
  return prefixes;
}

} // namespace

QList<UnexploredFolder> unexploredFolders(const QStringList& evidencePaths, const std::map<QString, int>& sourceFilesByFolder) {
  QSet<QString> covered;
  for (const QString& path : evidencePaths)
    if (const std::optional<QStringList> segments = segmentsOf(path))
      for (const QString& prefix : prefixesOf(*segments)) covered.insert(prefix);

  QHash<QString, qint64> totals;
  for (const auto& [folder, count] : sourceFilesByFolder) {
    if (count < 1) continue;
    // Counts roll up to the parents: src/b with 1 file and src/b/c with 5 give src/b a total of 6.
    if (const std::optional<QStringList> segments = segmentsOf(folder))
      for (const QString& prefix : prefixesOf(*segments)) totals[prefix] += count;
  }

  QList<UnexploredFolder> listed;
  for (auto it = totals.cbegin(); it != totals.cend(); ++it) {
    const QString& folder = it.key();
    if (it.value() < kFewestListed || covered.contains(folder)) continue;
    const qsizetype slash = folder.lastIndexOf(u'/');
    // Reports just the topmost unreached folder of a branch. If evidence reaches src/a but not
    // src/b, then src/b is listed, while src/b/c is passed over because its parent is not covered.
    if (slash >= 0 && !covered.contains(folder.left(slash))) continue;
    listed.append(UnexploredFolder{folder, it.value()});
  }
  // The hash has no fixed order, so the path breaks ties to keep the result the same from run to
  // run.
  std::sort(listed.begin(), listed.end(), [](const UnexploredFolder& a, const UnexploredFolder& b) {
    return a.sourceFiles != b.sourceFiles ? a.sourceFiles > b.sourceFiles : a.path < b.path;
  });
  return listed;
}

} // namespace corvane
