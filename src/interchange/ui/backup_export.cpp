/*
 * Exports a selection of maps as plain files into one folder. A dialog asks for consent first;
 * then the maps are loaded, turned into file contents on a worker, and written one by one after
 * the user has picked a folder. A failure up to the folder choice ends the run with a message,
 * while a failed write is only noted and the next file follows. A flag shared through the services
 * keeps a second run from starting meanwhile, and the home screen is checked again after the waits
 * that lead up to the writing.
 */
#include "interchange/ui/backup_export.h"

#include "app/frame/buttons.h"
#include "app/frame/dialog_closed.h"
#include "app/frame/message_bar.h"
#include "app/log/error_kind.h"
#include "app/log/log.h"
#include "interchange/backup_files.h"
#include "interchange/ui/export_widgets.h"
#include "interchange/ui/replace_files_dialog.h"
#include "storage/store/app_database.h"
#include "storage/store/run_on_worker.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace corvane {

namespace {

QString mapsText(qsizetype count) { return count == 1 ? QStringLiteral("1 map") : QStringLiteral("%1 maps").arg(count); }

QString warningBody(qsizetype count) {
  return QStringLiteral("Everything in ") + (count == 1 ? QStringLiteral("the map") : QStringLiteral("the %1 maps").arg(count)) +
         QStringLiteral(" that the files hold \u2014 nodes, notes, links, tags and attributes \u2014 is written as plain text. "
                        "Inside this app the maps stay encrypted; anyone who has the files can read them.");
}

// BackupExportDialog finds both buttons by the object names given here, so the names must change
// in both places together.
AppDialog::Options backupOptions(qsizetype count) {
  auto* body = exportDialogBody(QStringLiteral("The exported files are not encrypted"), warningBody(count),
                                QStringLiteral("Chats and AI history are not exported. Each sheet becomes its own .mm file, "
                                               "and you are asked before a file of the same name in the folder is replaced."));
  AppDialog::Options options;
  options.title = QStringLiteral("Export ") + mapsText(count) + QStringLiteral(" to a folder");
  options.titleWidget = openPadlockIcon();
  options.content = body;
  options.actions = {textButton(QStringLiteral("Cancel"), QStringLiteral("backup_export_cancel")),
                     filledButton(QStringLiteral("Choose folder\u2026"), QStringLiteral("backup_export_confirm"))};
  return options;
}

// The files of each map lie together in the list, in the maps' order.
struct BuiltBackup {
  QList<BackupFile> files;
  // Runs parallel to files: entry i is the index of the map that file i came from. Two maps with 2
  // and 1 sheets give 0, 0, 1.
  QList<qsizetype> mapOfFile;
};

// Counts one entry per sheet, which relies on buildFolderExportFiles returning one file per sheet
// in the same order.
BuiltBackup buildBackup(const QList<MapDocument>& documents) {
  BuiltBackup built{buildFolderExportFiles(documents), {}};
  for (qsizetype map = 0; map < documents.size(); ++map) {
    for (qsizetype sheet = 0; sheet < documents[map].sheets.size(); ++sheet) built.mapOfFile.append(map);
  }
  return built;
}

// A map counts as exported only if none of its files failed. With 3 maps and one failed file the
// text reads "Exported 2 maps to", the folder, and then the name of that file.
QString summary(qsizetype exportedMaps, const QString& folder, const QStringList& failed) {
  const QString failures = failed.join(QStringLiteral(", ")) + u'.';
  if (exportedMaps == 0) return QStringLiteral("Nothing was exported. Could not write ") + failures;
  QString text = QStringLiteral("Exported ") + mapsText(exportedMaps) + QStringLiteral(" to ") + folder;
  if (!failed.isEmpty()) text += QStringLiteral(". Could not write ") + failures;
  return text;
}

// The message bar can be destroyed while the export is suspended; the QPointer is null then and
// the text is dropped.
void show(const QPointer<MessageBarHost>& messages, const QString& text) {
  if (messages) showMessageBar(*messages, text);
}

} // namespace

BackupExportDialog::BackupExportDialog(qsizetype count, QWidget* parent) : AppDialog(backupOptions(count), parent) {
  setObjectName(QStringLiteral("backup_export_dialog"));
  auto* confirm = findChild<QPushButton*>(QStringLiteral("backup_export_confirm"));
  // Choosing a folder stays impossible until the box is ticked, and unticking it disables the
  // button again.
  confirm->setEnabled(false);
  auto* understood = acknowledgementBox(QStringLiteral("I understand that the exported files are not encrypted"),
                                        QStringLiteral("backup_export_understood"),
                                        [confirm](bool checked) { confirm->setEnabled(checked); });
  qobject_cast<QVBoxLayout*>(content()->layout())->addWidget(understood);
  connect(findChild<QPushButton*>(QStringLiteral("backup_export_cancel")), &QPushButton::clicked, this, &QDialog::reject);
  connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
}

QCoro::Task<bool> confirmBackupExport(QWidget* screen, qsizetype count) {
  return closedDialogResult<bool>(new BackupExportDialog(count, screen),
                                  [](const BackupExportDialog& dialog) { return dialog.result() == QDialog::Accepted; }, false);
}

// The parameters are taken by value because the coroutine outlives the call: references to the
// caller's objects could dangle after the first suspension.
QCoro::Task<> exportSelectedMaps(ExportServices services, InterchangeHomeContext home, QList<QString> mapIds) {
  // Nothing suspends between this test and the setting of the flag below, so two quick clicks on
  // the same thread cannot both get past it.
  if (mapIds.isEmpty() || *services.backupRunning) co_return;
  // Clears the flag in its destructor, so each co_return and each exception frees the way for the
  // next run. Sharing ownership of the flag keeps it alive until then.
  struct Running {
    std::shared_ptr<bool> flag;
    explicit Running(std::shared_ptr<bool> f) : flag(std::move(f)) { *flag = true; }
    ~Running() { *flag = false; }
  } running(services.backupRunning);
  auto confirming = confirmBackupExport(home.screen, mapIds.size());
  const bool confirmed = co_await std::move(confirming);
  if (!confirmed || !home.shown()) co_return;
  const QPointer<MessageBarHost> messages = home.messages;
  AppDatabase* database = services.database;
  FolderExportService* folders = services.folderExport;

  BuiltBackup backup;
  QString folder;
  try {
    QList<MapDocument> documents;
    // One map that fails to load ends the whole export here, before a folder is chosen or a file
    // written.
    for (const QString& id : mapIds) documents.append(database->loadMapDocument(id));
    // The documents move into the lambda, so the worker reads its own data and nothing that the
    // screen could change.
    auto building = runOnWorker([documents = std::move(documents)] { return buildBackup(documents); });
    backup = co_await std::move(building);
    if (!home.shown()) co_return;
    QStringList names;
    for (const BackupFile& file : backup.files) names << file.fileName;
    auto choosing = chooseExportFolder(*folders, home.screen, names);
    const std::optional<QString> chosen = co_await std::move(choosing);
    // Choosing no folder is a cancel, so it ends without a message.
    if (!chosen) co_return;
    folder = *chosen;
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    Log::error(QStringLiteral("[backup] the maps could not be read"), {}, error, describeError(error).stackTrace);
    show(messages, QStringLiteral("Export failed: ") + errorText(error));
    co_return;
  }

  QStringList failed;
  QSet<qsizetype> mapsWithFailures;
  // From here on the run no longer depends on the home screen: leaving it does not stop the
  // remaining files.
  for (qsizetype i = 0; i < backup.files.size(); ++i) {
    const BackupFile& file = backup.files[i];
    try {
      auto writing = folders->writeFileInFolder(folder, file.fileName, file.bytes);
      co_await std::move(writing);
    } catch (...) {
      Log::warn(QStringLiteral("[backup] a file could not be written"),
                {ErrorKindLogField(QStringLiteral("err"), std::current_exception())});
      failed << file.fileName;
      // A set, so a map with two failed files is subtracted once: 3 maps minus 1 leaves 2
      // exported.
      mapsWithFailures.insert(backup.mapOfFile[i]);
    }
  }
  // The selection is left even when some files failed; the callback is optional and runs only
  // while the home screen is shown.
  if (home.shown() && home.leaveSelection) home.leaveSelection();
  show(messages, summary(mapIds.size() - mapsWithFailures.size(), folder, failed));
}

} // namespace corvane
