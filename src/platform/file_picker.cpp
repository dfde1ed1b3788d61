/*
 * Builds a dialog's filter text with two joins, spaces between patterns and double semicolons
 * between groups; no groups give an empty text.
 */
#include "platform/file_picker.h"

namespace corvane {

QString nameFilterText(const QList<FileTypeGroup>& groups) {
  QStringList filters;
  for (const auto& group : groups) {
    QStringList patterns;
    for (const auto& extension : group.extensions) patterns << QStringLiteral("*.") + extension;
    filters << QStringLiteral("%1 (%2)").arg(group.label, patterns.join(u' '));
  }
  return filters.join(QStringLiteral(";;"));
}

} // namespace corvane
