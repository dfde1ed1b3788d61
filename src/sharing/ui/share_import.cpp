/*
 * Takes a share file from its path to rows in the database, then offers to take them back.
 * importShareFile is one coroutine in which each stage feeds the next: file bytes and header,
 * opened transfer, validated transfer, merge plan, applied import. Share errors raised while
 * reading, opening or validating become a message for the user. The applied import is one shared
 * ShareImportEntry, held by both the map's undo history and the message's action, so
 * undoFromMessage can look it up there and choose how to revert.
 */
#include "sharing/ui/share_import.h"

#include "app/frame/message_bar.h"
#include "app/log/error_kind.h"
#include "app/log/fire_and_forget.h"
#include "app/log/log.h"
#include "model/commands/undo_histories.h"
#include "sharing/merge_jobs.h"
#include "sharing/merge_planning.h"
#include "sharing/separate_copy.h"
#include "sharing/share_container.h"
#include "sharing/share_errors.h"
#include "sharing/transfer_validation.h"
#include "sharing/ui/merge_review_dialog.h"
#include "sharing/ui/open_share_dialog.h"
#include "sharing/ui/share_import_texts.h"
#include "storage/store/app_database.h"
#include "storage/store/maps/map_document_provider.h"
#include "storage/store/run_on_worker.h"

namespace corvane {

namespace {

const QString kApplyFailed = QStringLiteral("Couldn't import that file \u2014 it may be damaged.");
const QString kUndoFailed = QStringLiteral("Couldn't undo the import.");

ImportOutcome say(QString message, bool needsNewerApp = false) {
  return ImportOutcome{std::move(message), needsNewerApp, nullptr};
}

// The outcome of a share error; none for every other failure, which goes to the caller.
std::optional<ImportOutcome> shareErrorOutcome(const std::exception_ptr& error) {
  const QString damaged = QStringLiteral("That file is damaged: ");
  try {
    std::rethrow_exception(error);
  } catch (const ShareNotAShareFile&) {
    return say(QStringLiteral("That isn't a shared map file."));
  } catch (const ShareUnsupportedFile& e) {
    return say(e.message(), true);
  } catch (const ShareUnsupported& e) {
    return say(e.message(), true);
  } catch (const ShareMalformedFile& e) {
    return say(damaged + e.message());
  } catch (const ShareMalformed& e) {
    return say(damaged + e.message());
  } catch (const ShareTooLarge& e) {
    return say(e.message());
  } catch (...) {
  }
  return std::nullopt;
}

// The pointer still holds the original exception, so a failure with no message of its own reaches
// the caller unchanged.
ImportOutcome shareErrorOrRethrow(const std::exception_ptr& error) {
  if (auto outcome = shareErrorOutcome(error)) return std::move(*outcome);
  std::rethrow_exception(error);
}

bool isWrongCredentials(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const ShareWrongCredentials&) {
    return true;
  } catch (...) {
  }
  return false;
}

void logFailure(const QString& message, const std::exception_ptr& error) {
  Log::error(message, {}, error, describeError(error).stackTrace);
}

void show(const ShareImportContext& context, const QString& message, const QString& actionLabel = {},
          std::function<void()> action = {}) {
  if (context.messages) showMessageBar(*context.messages, message, std::nullopt, actionLabel, std::move(action));
}

// The import's entry keeps this function while it sits in the history, possibly after the screen
// is destroyed. The QPointer then reads null and the call does nothing.
std::function<void()> guardedRefresh(const ShareImportContext& context) {
  return [screen = context.screen, refresh = context.refreshList] {
    if (screen && refresh) refresh();
  };
}

// The map's document and the library's list, read again after the import's rows changed.
void refreshAfterWrite(const ShareImportContext& context, const QString& mapId) {
  context.histories->documents().invalidate(mapId);
  guardedRefresh(context)();
}

QCoro::Task<std::shared_ptr<ShareImportEntry>> applyAndRecord(ShareImportContext context, MergePlan plan) {
  UndoHistories& histories = *context.histories;
  AppDatabase& database = histories.database();
  // Nothing else writes a map that does not exist yet, so a new map needs no queue of its own.
  auto ownQueue = std::make_unique<DatabaseWorkQueue>(database);
  // localMapId is read here because the next line moves the plan away. ownQueue stays in the
  // coroutine's frame, so the reference remains good across the wait.
  DatabaseWorkQueue& queue = plan.localMapId ? histories.queue(*plan.localMapId) : *ownQueue;
  auto applying = applyMergePlan(queue, database, std::move(plan));
  AppliedImport applied = co_await std::move(applying);
  // Taken from the result, since a plan for a new map has no local id, and copied before applied
  // is moved into the entry.
  const QString mapId = applied.localMapId;
  histories.documents().invalidate(mapId);
  auto entry = std::make_shared<ShareImportEntry>(database, std::move(applied), guardedRefresh(context));
  histories.history(mapId).record(entry);
  co_return entry;
}

// Deletes a map the import created, with whatever was written into it since.
void removeImportedMap(ShareImportContext context, std::shared_ptr<ShareImportEntry> entry) {
  UndoHistories& histories = *context.histories;
  const QString mapId = entry->applied().localMapId;
  histories.queue(mapId).enqueue([&histories, mapId] { histories.database().deleteMap(mapId); },
                                 [context, mapId](DatabaseWorkQueue::Outcome outcome, std::exception_ptr error) {
                                   if (outcome != DatabaseWorkQueue::Outcome::done) {
                                     logFailure(QStringLiteral("[share] removing an imported map failed"), error);
                                     show(context, kUndoFailed);
                                     return;
                                   }
                                   // The entries, the import's own among them, refer to a map that
                                   // is now deleted, so none may stay to be undone or redone.
                                   context.histories->history(mapId).clear();
                                   context.histories->aiChangeMarkers().clear(mapId);
                                   refreshAfterWrite(context, mapId);
                                 });
}

// Reverts an import that is no longer its map's last undo entry, keeping what was written since.
QCoro::Task<> revertOutsideHistory(ShareImportContext context, std::shared_ptr<ShareImportEntry> entry) {
  UndoHistories& histories = *context.histories;
  const QString mapId = entry->applied().localMapId;
  std::exception_ptr failure;
  RevertOutcome reverted;
  try {
    auto reverting = revertShareImport(histories.queue(mapId), histories.database(), entry->applied());
    reverted = co_await std::move(reverting);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    logFailure(QStringLiteral("[share] undoing an import failed"), failure);
    show(context, kUndoFailed);
    co_return;
  }
  // The entry leaves the history only after the revert succeeded. Left in, it would be reverted a
  // second time when later undo steps reached it.
  histories.history(mapId).remove(entry);
  refreshAfterWrite(context, mapId);
  // With keptRows 1 the message reads "Import undone. Kept 1 row changed since.", with 3 it says
  // "3 rows", and with 0 no message appears.
  if (reverted.keptRows > 0)
    show(context, QStringLiteral("Import undone. Kept %1 %2 changed since.")
                      .arg(reverted.keptRows)
                      .arg(reverted.keptRows == 1 ? QStringLiteral("row") : QStringLiteral("rows")));
}

// Picks the way back by where the entry stands when the action is clicked, which may be long after
// the import. A map the import created is deleted whole without consulting the history.
void undoFromMessage(ShareImportContext context, std::shared_ptr<ShareImportEntry> entry) {
  if (!context.histories) return;
  if (entry->applied().isNewMap) return removeImportedMap(std::move(context), std::move(entry));
  UndoHistory& history = context.histories->history(entry->applied().localMapId);
  // Already undone through the history: nothing is left to revert.
  if (history.redoList().contains(entry)) return;
  // With an undo list of edit, import, the import is last and the history undoes it as usual. With
  // import, edit, undo() would take back the edit, so the import is reverted on its own and the
  // edit's step stays.
  if (!history.undoList().isEmpty() && history.undoList().last() == entry) return history.undo();
  fireAndForget(revertOutsideHistory(std::move(context), std::move(entry)));
}

} // namespace

QCoro::Task<std::optional<ImportOutcome>> importShareFile(ShareImportContext context, QString path) {
  AppDatabase& database = context.histories->database();
  QByteArray bytes;
  ShareHeader header;
  std::exception_ptr failure;
  try {
    auto reading = runOnWorker([path] { return readShareFile(path); });
    bytes = co_await std::move(reading);
    // The header is readable without a password, and it has to be read first because the
    // credentials dialog and the retry message depend on it. bytes is kept so that each attempt
    // opens the same data.
    header = readShareHeader(readShareContainer(bytes).header);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) co_return shareErrorOrRethrow(failure);

  ShareTransfer opened;
  QString error;
  // Only wrong credentials lead to another round. Cancelling, a hidden screen, a file that opens
  // and every other error leave the loop.
  for (;;) {
    if (!context.shown()) co_return std::nullopt;
    auto asking = askShareCredentials(context.screen, context.filePicker, header, error);
    const std::optional<ShareCredentials> credentials = co_await std::move(asking);
    if (!credentials) co_return std::nullopt;
    try {
      auto opening = openShareFile(bytes, *credentials, context.derive);
      opened = co_await std::move(opening);
      break;
    } catch (...) {
      failure = std::current_exception();
    }
    if (!isWrongCredentials(failure)) co_return shareErrorOrRethrow(failure);
    // Without this reset, a wrong password followed by a right one would break out with failure
    // still set, and the check after validation would report the old error.
    failure = nullptr;
    error = header.usesKeyFile ? QStringLiteral("That password or key file did not open this file, or the file is damaged.")
                               : QStringLiteral("That password did not open this file, or the file is damaged.");
  }

  ValidatedTransfer validated;
  try {
    auto checking = checkReceivedTransfer(std::move(opened));
    validated = co_await std::move(checking);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) co_return shareErrorOrRethrow(failure);

  auto planning = planShareMerge(database, validated.transfer);
  MergePlan plan = co_await std::move(planning);
  // A refused plan skips this exit even when it holds no work, so that the review is shown rather
  // than "Already up to date."
  if (!plan.refusal && plan.isNothingToDo()) co_return say(QStringLiteral("Already up to date."));
  const QString title = shareImportTitle(database, plan.localMapId, validated.transfer);

  // The review is skipped when the plan is not refused, needs no review and neither list has a
  // warning. A single validation warning on an otherwise plain merge is enough to show it.
  if (plan.refusal || !plan.needsNoReview() || !plan.warnings.isEmpty() || !validated.warnings.isEmpty()) {
    if (!context.shown()) co_return std::nullopt;
    auto reviewing = showMergeReview(context.screen, validated.warnings, plan, title);
    const SyncPreviewChoice choice = co_await std::move(reviewing);
    if (choice == SyncPreviewChoice::cancel) co_return std::nullopt;
    if (choice == SyncPreviewChoice::copy) {
      // The first plan was made for the transfer as received, so the copy needs a plan of its own.
      // That plan is applied without a second review.
      const ShareTransfer copy = asSeparateCopy(validated.transfer);
      auto replanning = planShareMerge(database, copy);
      plan = co_await std::move(replanning);
    }
  }

  std::shared_ptr<ShareImportEntry> entry;
  try {
    auto applying = applyAndRecord(context, plan);
    entry = co_await std::move(applying);
  } catch (...) {
    failure = std::current_exception();
  }
  // Unlike the earlier stages, a failure of whatever type ends here as a logged error and one
  // general message.
  if (failure) {
    logFailure(QStringLiteral("[share] applying the transfer failed"), failure);
    co_return say(kApplyFailed);
  }
  co_return ImportOutcome{shareImportMessage(entry->applied().plan, title), false, entry};
}

void showImportOutcome(ShareImportContext context, ImportOutcome outcome) {
  if (outcome.entry) {
    const QString label = outcome.entry->applied().isNewMap ? QStringLiteral("Remove") : QStringLiteral("Undo");
    show(context, outcome.message, label, [context, entry = outcome.entry] { undoFromMessage(context, entry); });
    return;
  }
  if (!outcome.needsNewerApp) return show(context, outcome.message);
  show(context, outcome.message, QStringLiteral("Update"), [screen = context.screen, check = context.checkForUpdates] {
    if (screen && check) check();
  });
}

QCoro::Task<> importAndShowShareFile(ShareImportContext context, QString path) {
  auto importing = importShareFile(context, std::move(path));
  std::optional<ImportOutcome> outcome = co_await std::move(importing);
  // If the screen is gone by now, the import remains applied and recorded; just the message is
  // left out.
  if (outcome && context.shown()) showImportOutcome(std::move(context), std::move(*outcome));
}

} // namespace corvane
