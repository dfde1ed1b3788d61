/*
 * Turns maps into a flat list of files, one for each sheet, with the name built from the titles
 * and the contents from the Freeplane writer.
 */
#include "interchange/backup_files.h"

#include "interchange/file_names.h"
#include "interchange/freeplane/freeplane_writer.h"

#include <algorithm>

namespace corvane {

QString sheetFileBaseName(const MapDocument& document, const MapSheet& sheet) {
  // A map "Plan" with one sheet gives "Plan"; with a second sheet "Costs", that sheet gives "Plan
  // - Costs".
  const QString name = document.sheets.size() < 2 ? document.title : document.title + QStringLiteral(" - ") + sheet.title;
  return sanitizeFileName(name);
}

QList<BackupFile> buildFolderExportFiles(const QList<MapDocument>& documents) {
  // Shared by all the maps, so two single-sheet maps called "Plan" become "Plan.mm" and "Plan
  // (2).mm".
  QSet<QString> used;
  QList<BackupFile> files;
  for (const MapDocument& document : documents) {
    QList<MapSheet> sheets = document.sheets;
    std::stable_sort(sheets.begin(), sheets.end(),
                     [](const MapSheet& a, const MapSheet& b) { return a.displayOrder < b.displayOrder; });
    for (const MapSheet& sheet : sheets) {
      const QString name = uniqueExportFileName(sheetFileBaseName(document, sheet), used);
      files.append({name, writeFreeplaneSheet(document, sheet.id).toUtf8()});
    }
  }
  return files;
}

} // namespace corvane
