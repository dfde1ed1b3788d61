/*
 * Shows open, save and folder dialogs as coroutines: each picker method builds a dialog,
 * configures it and awaits runDialog, which yields the chosen paths, or an empty list when the
 * user cancels. openFiles passes that list on, while the two single-path methods turn an empty
 * list into nullopt and otherwise take the first entry. Configuration has to be finished before
 * runDialog, since that call opens the dialog.
 */
#include "platform/ui/qt_file_picker.h"

#include <QCoroSignal>
#include <QDir>
#include <QFileDialog>

namespace corvane {

namespace {

// Runs the dialog without a nested event loop: the caller's coroutine resumes when it closes.
QCoro::Task<QStringList> runDialog(QFileDialog* dialog) {
  // Closing must not delete the dialog, because selectedFiles is read after finished has fired.
  dialog->setAttribute(Qt::WA_DeleteOnClose, false);
  dialog->open();
  const int result = co_await qCoro(dialog, &QFileDialog::finished);
  const QStringList chosen = result == QDialog::Accepted ? dialog->selectedFiles() : QStringList{};
  // Deletion is deferred because the coroutine may be resumed from inside the dialog's own
  // finished signal.
  dialog->deleteLater();
  co_return chosen;
}

QString startIn(const QString& folder) { return folder.isEmpty() ? QDir::homePath() : folder; }

} // namespace

QCoro::Task<QStringList> QtFilePicker::openFiles(QString title, QList<FileTypeGroup> groups, QString startFolder,
                                                 bool allowMultiple) {
  auto* dialog = new QFileDialog(parent_, title, startIn(startFolder), nameFilterText(groups));
  dialog->setFileMode(allowMultiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  co_return co_await runDialog(dialog);
}

QCoro::Task<std::optional<QString>> QtFilePicker::saveLocation(QString title, QString suggestedName,
                                                               QList<FileTypeGroup> groups, QString startFolder) {
  auto* dialog = new QFileDialog(parent_, title, QDir(startIn(startFolder)).filePath(suggestedName), nameFilterText(groups));
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  // With a first extension of "txt", a name typed as "notes" comes back as "notes.txt".
  if (!groups.isEmpty() && !groups.first().extensions.isEmpty()) dialog->setDefaultSuffix(groups.first().extensions.first());
  const QStringList chosen = co_await runDialog(dialog);
  co_return chosen.isEmpty() ? std::nullopt : std::optional(chosen.first());
}

QCoro::Task<std::optional<QString>> QtFilePicker::folder(QString title, QString startFolder, QString acceptLabel) {
  auto* dialog = new QFileDialog(parent_, title, startIn(startFolder));
  if (!acceptLabel.isEmpty()) dialog->setLabelText(QFileDialog::Accept, acceptLabel);
  dialog->setFileMode(QFileDialog::Directory);
  dialog->setOption(QFileDialog::ShowDirsOnly, true);
  const QStringList chosen = co_await runDialog(dialog);
  co_return chosen.isEmpty() ? std::nullopt : std::optional(chosen.first());
}

} // namespace corvane
