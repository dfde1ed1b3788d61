#include "support/test_environment.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace corvane::test {

namespace {
// Removed when the test process ends.
std::unique_ptr<QTemporaryDir> home;
}

void isolateUserFolders() {
  if (home) return;
  home = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/corvane-test-XXXXXX"));
  const QString root = home->path();
  for (const char* sub : {"data", "config", "cache", "tmp"}) QDir(root).mkpath(QString::fromLatin1(sub));
  // Tests that run side by side must not see each other's temporary files.
  qputenv("TMPDIR", (root + QStringLiteral("/tmp")).toUtf8());
  qputenv("HOME", root.toUtf8());
  qputenv("XDG_DATA_HOME", (root + QStringLiteral("/data")).toUtf8());
  qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toUtf8());
  qputenv("XDG_CACHE_HOME", (root + QStringLiteral("/cache")).toUtf8());
}

QString testHome() { return home ? home->path() : QString(); }

} // namespace corvane::test
