/*
 * Builds the short version text for display from the version and build number compiled into the
 * program as macros.
 */
#include "app/startup/version_label.h"

#include <QRegularExpression>

#ifndef CORVANE_VERSION
#error "CORVANE_VERSION must be set by the build"
#endif
#ifndef CORVANE_BUILD_NUMBER
#define CORVANE_BUILD_NUMBER ""
#endif

namespace corvane {

PackageInfo PackageInfo::current() { return {QStringLiteral(CORVANE_VERSION), QStringLiteral(CORVANE_BUILD_NUMBER)}; }

QString versionLabel(const PackageInfo& info) {
  // Everything from the first hyphen on is cut, so "1.4.0-rc.1" gives "1.4.0"; only "-test."
  // leaves a trace, added below.
  QString label = info.version.section(u'-', 0, 0);
  static const QRegularExpression kWhiteSpace(QStringLiteral("\\s"));
  const QString build = QString(info.buildNumber).remove(kWhiteSpace);
  if (!build.isEmpty()) label += u'+' + build;
  if (info.version.contains(QLatin1String("-test."))) label += QStringLiteral(" (test)");
  return label;
}

} // namespace corvane
