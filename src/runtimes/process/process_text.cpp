/*
 * Builds the short texts by which messages and logs show a command, its error output and its
 * program.
 */
#include "runtimes/process/process_text.h"

#include <QFileInfo>

namespace corvane {

QString joinCommand(const QString& program, const QStringList& arguments) {
  if (arguments.isEmpty()) return program;
  // For display only: nothing is quoted, so one argument "a b" reads the same as two.
  return program + u' ' + arguments.join(u' ');
}

QString compactForMessage(const QString& value) {
  const QString compact = value.simplified();
  constexpr qsizetype kLimit = 400;
  if (compact.size() <= kLimit) return compact;
  return compact.left(kLimit) + QStringLiteral("…");
}

QString programLabel(const QString& program) { return QFileInfo(program).fileName(); }

} // namespace corvane
