#pragma once

#include <QString>

#include <optional>

namespace corvane {

struct ParsedVersion {
  int major = 0;
  int minor = 0;
  int patch = 0;
  std::optional<int> testNumber;  // "-test.N"; none for a release
};

ParsedVersion parseVersion(const QString& text);

// -1, 0 or 1. Only the three leading numbers and a "-test.N" marker count; a release is newer
// than a test build of the same numbers.
int compareVersions(const QString& a, const QString& b);

// Trimmed, without one leading "v" or "V".
QString stripVersionPrefix(const QString& text);

} // namespace corvane
