/*
 * Resolves a bare program name against PATH, for callers such as ProcessRunner::startDetached that
 * need a path to spawn.
 */
#include "runtimes/process/process_runner.h"

#include "app/log/log.h"
#include "runtimes/process/process_text.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>

namespace corvane {

std::optional<QString> findOnPath(const QString& program) {
  if (!program.isEmpty() && !program.contains(u'/')) {
    const QString path = QProcessEnvironment::systemEnvironment().value(QStringLiteral("PATH"));
    for (const QString& folder : path.split(u':', Qt::SkipEmptyParts)) {
      // A relative entry would find programs in whatever folder the application runs in.
      if (!QDir::isAbsolutePath(folder)) continue;
      const QFileInfo candidate(QDir(folder).filePath(program));
      // The first match ends the search, so an earlier folder hides a later one. isFile is needed
      // because directories usually carry the execute permission too.
      if (candidate.isFile() && candidate.isExecutable()) return candidate.absoluteFilePath();
    }
  }
  Log::debug(QStringLiteral("[proc] executable is not on PATH"), {IdLogField(QStringLiteral("exe"), programLabel(program))});
  return std::nullopt;
}

} // namespace corvane
