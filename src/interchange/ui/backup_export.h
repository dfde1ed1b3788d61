#pragma once

#include "app/frame/app_dialog.h"
#include "interchange/ui/export_services.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace corvane {

// Confirms a backup of `count` maps once the user acknowledged that the files are not encrypted.
class BackupExportDialog : public AppDialog {
  Q_OBJECT
 public:
  explicit BackupExportDialog(qsizetype count, QWidget* parent = nullptr);
};

// True only when the user chose "Choose folder…".
QCoro::Task<bool> confirmBackupExport(QWidget* screen, qsizetype count);

// Writes every sheet of the maps (ids in the home screen's order) as ".mm" files into one folder
// the user chooses, and sums up the run in the home screen's message bar. Maps are loaded one
// after another; the files are built and written on a worker, one after another.
QCoro::Task<> exportSelectedMaps(ExportServices services, InterchangeHomeContext home, QList<QString> mapIds);

} // namespace corvane
