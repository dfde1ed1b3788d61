#pragma once

#include "model/map_document.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

namespace corvane {

// Which sheet of which map a backup file holds, from the map data of its root node.
struct BackupSheetInfo {
  QString mapId;
  qint64 sheetCount = 1;
  qint64 sheetOrder = 0;
  bool operator==(const BackupSheetInfo&) const = default;
};

// What one read of a file gives the import: the document and, for a file the application
// wrote, what puts its sheets back together.
struct ImportedDocument {
  MapDocument document;
  std::optional<BackupSheetInfo> backup;
  // The file carries the map-level data of a backup: its node styles stay as stored.
  bool hasMapData = false;
  // Each node id of the file to the id the node got.
  QHash<QString, QString> fileIds;
};

// One file format the import reads.
class Importer {
 public:
  virtual ~Importer() = default;
  // `extension`: lower case, without the dot.
  virtual bool accepts(const QString& extension) const = 0;
  // Throws a FormatException saying why the file cannot be read.
  virtual ImportedDocument readDocument(const QByteArray& bytes, const QString& fileName) const = 0;
};

} // namespace corvane
