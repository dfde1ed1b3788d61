/*
 * Splits a path on both slash kinds whatever the platform: "C:\work\app/" gives "app", an empty
 * path stays empty.
 */
#include "analysis/runs/formats/folder_name.h"

#include <QRegularExpression>
#include <QStringList>

namespace corvane {

QString folderBaseName(const QString& path) {
  static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
  const QStringList segments = path.split(separators, Qt::SkipEmptyParts);
  return segments.isEmpty() ? path : segments.last();
}

} // namespace corvane
