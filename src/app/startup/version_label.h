#pragma once

#include <QString>

namespace corvane {

// The version and build number of the running package, fixed when it was built.
struct PackageInfo {
  QString version;
  QString buildNumber;

  static PackageInfo current();
};

// "1.4.0-test.3" with build 12 gives "1.4.0+12 (test)"; "1.4.0" with build 12 gives "1.4.0+12";
// an empty build number adds nothing.
QString versionLabel(const PackageInfo& info);

} // namespace corvane
