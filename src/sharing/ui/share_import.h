#pragma once

#include "sharing/share_file.h"
#include "sharing/ui/share_import_entry.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class FilePicker;
class MessageBarHost;
class UndoHistories;

// The screen a share import runs from and what it works with. Every step after a wait first
// checks `shown()`.
struct ShareImportContext {
  QPointer<QWidget> screen;
  QPointer<MessageBarHost> messages;
  // The maps' work queues and histories, and through them the database and documents.
  UndoHistories* histories = nullptr;
  FilePicker* filePicker = nullptr;
  // Reads the library's map list again.
  std::function<void()> refreshList;
  // The manual update check, offered when a file needs a newer version of the application.
  std::function<void()> checkForUpdates;
  ShareKeyDerivation derive = &derivePassphraseKey;

  bool shown() const { return screen && screen->isVisible(); }
};

// What one share import came to, for the message bar.
struct ImportOutcome {
  QString message;
  // The file uses a format or feature this version does not implement.
  bool needsNewerApp = false;
  // The applied import, as it stands in its map's history; null when nothing was applied.
  std::shared_ptr<ShareImportEntry> entry;
};

// Carries one share file from its path into the database: reads it (refusing one over 32 MiB
// unread), asks for the password and key file until they open it, validates, plans, shows the
// review when the merge does more than add, applies and records the import as the last entry of
// the map's undo history. None when the user cancelled or the screen went away. Failures other
// than the share errors and the apply's pass through.
QCoro::Task<std::optional<ImportOutcome>> importShareFile(ShareImportContext context, QString path);

// The outcome in the message bar: "Update" runs the update check; an applied import offers
// "Undo" ("Remove" for a map the import created).
void showImportOutcome(ShareImportContext context, ImportOutcome outcome);

// importShareFile, then showImportOutcome when there is an outcome: the import hook of the home
// screen.
QCoro::Task<> importAndShowShareFile(ShareImportContext context, QString path);

} // namespace corvane
