#pragma once

#include "interchange/importer.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace corvane {

// The message of a file that nests deeper than any editor writes (files without the map data
// of a backup only).
QString nestingLimitMessage();

// A FreeMind or Freeplane ".mm" file as one map of one sheet. A backup file written here
// restores its sheet exactly from the app data; other files are read from their elements.
// Links are kept only when they are map links or open a web page or mail; an arrowlink to no
// node of the file is dropped. Throws a FormatException when the file is not a mind map.
ImportedDocument readFreeplaneDocument(const QByteArray& bytes, const QString& fileName);

// The backup identity and the map-data flag alone; both none/false for a file that does not parse.
std::optional<BackupSheetInfo> readBackupSheetInfo(const QByteArray& bytes);
bool hasMapAppData(const QByteArray& bytes);

} // namespace corvane
