/*
 * Reads version strings into numbers, orders two of them and strips a leading "v". The number
 * pattern is anchored at the start, so "v1.2.3" parses as 0.0.0 unless stripVersionPrefix ran
 * first.
 */
#include "app/updates/versions.h"

#include <QRegularExpression>

namespace corvane {

ParsedVersion parseVersion(const QString& text) {
  static const QRegularExpression kNumbers(QStringLiteral("^(\\d+)\\.(\\d+)\\.(\\d+)"));
  static const QRegularExpression kTest(QStringLiteral("-test\\.(\\d+)"));
  ParsedVersion version;
  // Text without three leading numbers keeps 0.0.0.
  if (const auto m = kNumbers.match(text); m.hasMatch()) {
    version.major = m.captured(1).toInt();
    version.minor = m.captured(2).toInt();
    version.patch = m.captured(3).toInt();
  }
  if (const auto m = kTest.match(text); m.hasMatch()) version.testNumber = m.captured(1).toInt();
  return version;
}

int compareVersions(const QString& a, const QString& b) {
  const ParsedVersion x = parseVersion(a), y = parseVersion(b);
  for (auto [p, q] : {std::pair{x.major, y.major}, std::pair{x.minor, y.minor}, std::pair{x.patch, y.patch}}) {
    if (p != q) return p < q ? -1 : 1;
  }
  // Reached with equal numbers: 1.2.3 against 1.2.3-test.4 gives 1, and -test.4 against -test.10
  // gives -1, compared as integers.
  if (x.testNumber == y.testNumber) return 0;
  if (!x.testNumber) return 1;
  if (!y.testNumber) return -1;
  return *x.testNumber < *y.testNumber ? -1 : 1;
}

QString stripVersionPrefix(const QString& text) {
  QString version = text.trimmed();
  if (version.startsWith(u'v') || version.startsWith(u'V')) version.remove(0, 1);
  return version;
}

} // namespace corvane
