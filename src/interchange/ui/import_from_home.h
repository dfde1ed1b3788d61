#pragma once

#include "interchange/import_arrivals.h"
#include "interchange/ui/existing_maps_dialog.h"
#include "interchange/importer_registry.h"
#include "interchange/ui/export_services.h"
#include "platform/file_picker.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class UndoHistories;

// The share import of one file, by its path; it shows its own outcome. The composition root
// fills it with the sharing import; the default refuses each file with "Opening share files is
// not available yet.".
using ShareFileImport = std::function<QCoro::Task<>(InterchangeHomeContext home, QString path)>;
QCoro::Task<> refuseShareFile(InterchangeHomeContext home, QString path);

// The keep-mine or use-file choice: the ids of the maps whose file copy replaces the stored one,
// or none when the user cancelled.
using ExistingMapsChoice = std::function<QCoro::Task<std::optional<QSet<QString>>>(InterchangeHomeContext home, QList<ArrivalEntry> entries)>;

// What the import works with, owned by the composition root.
struct ImportServices {
  // The maps' work queues and histories, and through them the database.
  UndoHistories* histories = nullptr;
  FilePicker* filePicker = nullptr;
  const ImporterRegistry* importers = nullptr;
  ShareFileImport importShareFile = refuseShareFile;
  ExistingMapsChoice chooseExistingMaps = corvane::chooseExistingMaps;
  // Set while an import runs, so another press of Import starts nothing.
  std::shared_ptr<bool> importRunning = std::make_shared<bool>(false);
};

// "Mind maps" (mm, xmind, cvshare) and "Shared map (encrypted)" (cvshare).
QList<FileTypeGroup> importFileTypeGroups();

// The home screen's Import: the user picks files; share files go one after another to the share
// import, then the others to importFiles.
QCoro::Task<> importFromHome(ImportServices services, InterchangeHomeContext home);

// Reads the files (not share files) on a worker one at a time, compares them with the stored
// maps, lets the user choose where both copies exist, writes the maps and sums up the run.
QCoro::Task<> importFiles(ImportServices services, InterchangeHomeContext home, QStringList paths);

} // namespace corvane
