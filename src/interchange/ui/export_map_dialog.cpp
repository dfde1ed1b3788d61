/*
 * Exports one sheet of a map from a dialog that opens first and loads the map afterwards. Loading
 * fills in the document and preselects a sheet; the user's choices change a few state members, and
 * refresh alone carries those members over to the widgets. An export converts the sheet on a
 * worker, asks for a place, writes the file and closes the dialog with a message. The dialog may
 * be closed during a wait, so the coroutines check that it still exists and is visible before they
 * touch it again.
 */
#include "interchange/ui/export_map_dialog.h"

#include "app/frame/buttons.h"
#include "app/frame/dialog_closed.h"
#include "app/frame/message_bar.h"
#include "app/log/error_kind.h"
#include "app/log/fire_and_forget.h"
#include "app/log/log.h"
#include "interchange/backup_files.h"
#include "interchange/file_save_service.h"
#include "interchange/freeplane/freeplane_writer.h"
#include "interchange/ui/export_widgets.h"
#include "interchange/ui/replace_files_dialog.h"
#include "storage/store/app_database.h"
#include "storage/store/run_on_worker.h"

#include <QCheckBox>
#include <QCoroTimer>
#include <QLabel>
#include <QSysInfo>
#include <QTimer>
#include <QVBoxLayout>

namespace corvane {

namespace {

const QString couldNotWrite = QStringLiteral("Could not write the file. Nothing was exported.");

QString warningBody(const QString& title) {
  return QStringLiteral("Everything in \u201C") + title +
         QStringLiteral("\u201D that the file holds \u2014 its nodes, notes, links, tags and attributes \u2014 is written as "
                        "plain text. Inside this app the map stays encrypted; anyone who has the file can read it.");
}

AppDialog::Options dialogOptions(const QString& title) {
  auto* body = exportDialogBody(QStringLiteral("The exported file is not encrypted"), warningBody(title),
                                QStringLiteral("Chats and AI history are not exported. To pass a map on with its protection, "
                                               "share it from this app instead."));
  auto* column = qobject_cast<QVBoxLayout*>(body->layout());
  // An empty area for what is known only after loading. It is added now so that the sheet list
  // later appears above the checkbox and the error line, which the constructor appends below it.
  auto* state = new QWidget;
  state->setObjectName(QStringLiteral("export_state"));
  auto* stateColumn = new QVBoxLayout(state);
  stateColumn->setContentsMargins(0, 0, 0, 0);
  stateColumn->setSpacing(6);
  column->addWidget(state);
  AppDialog::Options options;
  options.title = QStringLiteral("Export as a Freeplane file");
  options.titleWidget = openPadlockIcon();
  options.content = body;
  options.actions = {textButton(QStringLiteral("Cancel"), QStringLiteral("export_cancel")),
                     filledButton(QStringLiteral("Export"), QStringLiteral("export_confirm"))};
  return options;
}

} // namespace

bool isAndroidPlatform() { return QSysInfo::productType() == QLatin1String("android"); }

// The base class is initialized first, so dialogOptions reads mapTitle before it is moved into the
// member.
ExportMapDialog::ExportMapDialog(ExportServices services, QString mapId, QString mapTitle, QWidget* parent)
    : AppDialog(dialogOptions(mapTitle), parent),
      services_(std::move(services)),
      mapId_(std::move(mapId)),
      mapTitle_(std::move(mapTitle)) {
  setObjectName(QStringLiteral("export_map_dialog"));
  stateArea_ = qobject_cast<QVBoxLayout*>(findChild<QWidget*>(QStringLiteral("export_state"))->layout());
  understood_ = acknowledgementBox(QStringLiteral("I understand that the exported file is not encrypted"),
                                   QStringLiteral("export_understood"), [this](bool checked) {
                                     acknowledged_ = checked;
                                     refresh();
                                   });
  auto* column = qobject_cast<QVBoxLayout*>(content()->layout());
  column->addWidget(understood_);
  errorLine_ = plainLine(QString(), QStringLiteral("export_error"), true);
  column->addWidget(errorLine_);
  cancel_ = findChild<QPushButton*>(QStringLiteral("export_cancel"));
  confirm_ = findChild<QPushButton*>(QStringLiteral("export_confirm"));
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(confirm_, &QPushButton::clicked, this, [this] { fireAndForget(exportSheetAsFreeplane()); });
  // No document is loaded yet, so this first call disables the checkbox and the Export button.
  refresh();
}

// Adds widgets without removing earlier ones, so it must run just once per dialog; a second call
// would list the sheets twice.
void ExportMapDialog::showLoaded() {
  if (unreadable_) {
    stateArea_->addWidget(plainLine(QStringLiteral("This map could not be read, so there is nothing to export."),
                                    QStringLiteral("export_unreadable"), true));
  }
  // A single sheet needs no list, because load has already selected it.
  if (document_ && document_->sheets.size() >= 2) {
    stateArea_->addWidget(plainLine(QStringLiteral("A Freeplane file holds one sheet. Choose the sheet to export:")));
    for (const MapSheet& sheet : document_->sheets) {
      // The callback holds its own copy of the id, as it runs long after the loop. Clicks during
      // an export are ignored, so the selection keeps matching the sheet being written.
      auto* row = new SheetChoiceRow(sheet.id, sheet.title, selectedSheetId_ == sheet.id, [this, id = sheet.id] {
        if (busy_) return;
        selectedSheetId_ = id;
        refresh();
      });
      sheetRows_.append({sheet.id, row});
      stateArea_->addWidget(row);
    }
  }
  refresh();
  // The dialog was sized before the loaded lines were there.
  QTimer::singleShot(0, this, [this] { resize(width(), std::max(height(), sizeHint().height())); });
}

// Must be called after each change to the selection, acknowledgement, error, document or busy
// state; the widgets hold no state of their own that counts.
void ExportMapDialog::refresh() {
  for (const auto& [id, row] : sheetRows_) {
    row->setChecked(selectedSheetId_ == id);
    row->setEnabled(!busy_);
  }
  errorLine_->setVisible(errorText_.has_value());
  errorLine_->setText(errorText_.value_or(QString()));
  understood_->setEnabled(document_.has_value() && !busy_);
  {
    // Without the blocker, a change made by setChecked would run the checkbox callback, which
    // calls refresh again from inside refresh.
    const QSignalBlocker quiet(understood_);
    understood_->setChecked(acknowledged_);
  }
  cancel_->setEnabled(!busy_);
  // The same conditions as the guard in exportSheetAsFreeplane, so an enabled button always leads
  // to an export.
  confirm_->setEnabled(document_.has_value() && selectedSheetId_.has_value() && acknowledged_ && !busy_);
}

QCoro::Task<> ExportMapDialog::load() {
  QPointer<ExportMapDialog> self(this);
  const QString mapId = mapId_;
  AppDatabase* database = services_.database;
  // One turn of the event loop first, so the dialog is on screen while the map loads.
  co_await QCoro::sleepFor(std::chrono::milliseconds(0));
  // The dialog may have been closed or destroyed during that turn. No suspension follows, so one
  // check covers the rest of the method.
  if (!self || !self->isVisible()) co_return;
  try {
    MapDocument document = database->loadMapDocument(mapId);
    // The first sheet starts selected. A map without sheets counts as unreadable and leaves the
    // selection empty, which keeps Export disabled although a document is set.
    selectedSheetId_ = document.sheets.isEmpty() ? std::nullopt : std::optional(document.sheets.first().id);
    unreadable_ = document.sheets.isEmpty();
    // Moved last, because the lines above still read the document.
    document_ = std::move(document);
  } catch (...) {
    Log::warn(QStringLiteral("[export] the map could not be read"),
              {IdLogField(QStringLiteral("map"), mapId), ErrorKindLogField(QStringLiteral("err"), std::current_exception())});
    unreadable_ = true;
  }
  // Reached after success and failure alike: either the sheets or the unreadable line must appear.
  showLoaded();
}

// Returns the text shown as the target in the final message, or no value when the user picked no
// place; a failed write arrives as an exception.
QCoro::Task<std::optional<QString>> ExportMapDialog::saveToLocation(QByteArray bytes, QString baseName) {
  if (!services_.isAndroid()) {
    auto saving = services_.fileSave->saveBytesWithDialog(std::move(bytes), QStringLiteral("mm"), baseName);
    co_return co_await std::move(saving);
  }
  const QString fileName = baseName + QStringLiteral(".mm");
  // Copied to a local so that the steps after the folder choice use no member of the dialog, which
  // may be gone by then.
  FolderExportService* folders = services_.folderExport;
  auto choosing = chooseExportFolder(*folders, this, {fileName});
  const std::optional<QString> folder = co_await std::move(choosing);
  if (!folder) co_return std::nullopt;
  auto writing = folders->writeFileInFolder(*folder, fileName, std::move(bytes));
  co_await std::move(writing);
  co_return folder;
}

QCoro::Task<> ExportMapDialog::exportSheetAsFreeplane() {
  if (!document_ || !selectedSheetId_ || !acknowledged_ || busy_) co_return;
  // Set before the first suspension, so a second click during the export returns at the guard
  // above.
  busy_ = true;
  errorText_.reset();
  refresh();
  QPointer<ExportMapDialog> self(this);
  const auto stillOpen = [&self] { return self && self->isVisible(); };
  try {
    // The worker gets copies of the document and the sheet id, so it does not depend on the dialog
    // staying alive.
    const MapDocument document = *document_;
    const QString sheetId = *selectedSheetId_;
    QString baseName;
    for (const MapSheet& sheet : document.sheets) {
      if (sheet.id == sheetId) baseName = sheetFileBaseName(document, sheet);
    }
    auto writing = runOnWorker([document, sheetId] { return writeFreeplaneSheet(document, sheetId).toUtf8(); });
    QByteArray bytes = co_await std::move(writing);
    // Closing the dialog during the conversion ends the export before a place is asked for.
    if (!stillOpen()) co_return;
    auto saving = saveToLocation(std::move(bytes), baseName);
    const std::optional<QString> location = co_await std::move(saving);
    if (!stillOpen()) co_return;
    // No place was chosen: the dialog is unlocked and keeps the selected sheet and the
    // acknowledgement for another try.
    if (!location) {
      busy_ = false;
      refresh();
      co_return;
    }
    // Title and message bar are copied before accept, because closing the dialog can lead to its
    // deletion and its members must not be read afterwards.
    const QString title = mapTitle_;
    QPointer<MessageBarHost> messages = services_.messages;
    accept();
    if (messages)
      showMessageBar(*messages, QStringLiteral("Exported \u201C") + title + QStringLiteral("\u201D to ") + *location);
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    Log::error(QStringLiteral("[export] writing the Freeplane file failed"), {}, error, describeError(error).stackTrace);
    // The log entry is written in any case, but the error line needs a dialog that is still open.
    // Clearing busy_ lets the user try again.
    if (stillOpen()) {
      busy_ = false;
      errorText_ = couldNotWrite;
      refresh();
    }
  }
}

QCoro::Task<> openExportMapDialog(ExportServices services, QWidget* from, QString mapId, QString mapTitle) {
  QPointer<ExportMapDialog> dialog = new ExportMapDialog(std::move(services), std::move(mapId), std::move(mapTitle), from);
  // The wait for closing is set up before loading starts, so a dialog closed while the map loads
  // still ends this coroutine.
  auto closing = dialogClosed(dialog);
  fireAndForget(dialog->load());
  co_await std::move(closing);
  // The pointer is null if the parent has already destroyed the dialog. Deletion is deferred
  // because this may resume from within the dialog's own closing, where deleting it at once would
  // pull the object from under the running code.
  if (dialog) dialog->deleteLater();
}

} // namespace corvane
