#include "support/test_environment.h"

#include <QDir>
#include <QTemporaryDir>

namespace corvane::test {

namespace {
QTemporaryDir* home = nullptr;
}

void isolateUserFolders() {
  if (home) return;
  home = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/corvane-test-XXXXXX"));
  const QString root = home->path();
  for (const char* sub : {"data", "config", "cache"}) QDir(root).mkpath(QString::fromLatin1(sub));
  qputenv("HOME", root.toUtf8());
  qputenv("XDG_DATA_HOME", (root + QStringLiteral("/data")).toUtf8());
  qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toUtf8());
  qputenv("XDG_CACHE_HOME", (root + QStringLiteral("/cache")).toUtf8());
}

QString testHome() { return home ? home->path() : QString(); }

} // namespace corvane::test
