#pragma once

#include "model/map_document.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace corvane {

// One file of a backup: one sheet of one map as a ".mm" document.
struct BackupFile {
  QString fileName;
  QByteArray bytes;
};

// Every sheet of every map (in display order) as a file with a name unique within the list.
// A sheet the writer refuses fails the whole list.
QList<BackupFile> buildFolderExportFiles(const QList<MapDocument>& documents);

// The file name of one sheet without extension: the map title, and for a map of several sheets
// " - " and the sheet title, made safe.
QString sheetFileBaseName(const MapDocument& document, const MapSheet& sheet);

} // namespace corvane
