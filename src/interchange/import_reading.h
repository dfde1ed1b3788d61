#pragma once

#include "interchange/importer_registry.h"
#include "model/map_document.h"
#include "model/node_measurer.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <exception>

namespace corvane {

// Larger files are not read at all: no mind map comes near it.
constexpr qint64 maxImportFileBytes = 256LL * 1024 * 1024;

// One chosen file: its name without the folder, and its content.
struct PickedImportFile {
  QString name;
  QByteArray bytes;
};

// A map read from the chosen files; `complete` is false only for a backup map of which not
// every sheet was chosen.
struct ReadMap {
  MapDocument document;
  bool complete = true;
};

struct FailedImportFile {
  QString name;
  QString message;
};

struct ImportReadResult {
  QList<ReadMap> maps;            // in the order first met
  QList<FailedImportFile> failed; // in the order met
};

// What the user reads of a refused file or import: an application error's own message, else
// the error's text form.
QString refusalMessage(const std::exception_ptr& error);

// One map per sheet of a workbook with several; each gets a new map id, a copy of every named
// style, display order 0, and its root's text as title. A workbook of one sheet stays whole.
QList<MapDocument> splitXmindWorkbook(const MapDocument& workbook);

// One file into its documents: named styles flattened (but for a backup's own node styles), and
// unplaced nodes placed. Throws the importer's FormatException.
QList<ImportedDocument> readImportFile(const Importer& importer, const QByteArray& bytes, const QString& fileName,
                                       NodeMeasurer& measurer);

// Every chosen file read in order; the sheets of one backup map put back together. A file no
// importer reads or that fails to read is listed as failed and the others go on.
ImportReadResult readChosenFiles(const QList<PickedImportFile>& files, const ImporterRegistry& registry, NodeMeasurer& measurer);

} // namespace corvane
