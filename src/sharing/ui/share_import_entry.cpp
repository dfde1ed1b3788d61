/*
 * Replays or reverts an import as one step of its map's history. Both directions work from
 * applied_ and schedule the list refresh after the database call returns; failures are logged and
 * rethrown to the caller.
 */
#include "sharing/ui/share_import_entry.h"

#include "app/log/error_kind.h"
#include "app/log/log.h"
#include "sharing/ui/share_import_texts.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace corvane {

namespace {

void logged(const QString& message, const std::exception_ptr& error) {
  Log::error(message, {}, error, describeError(error).stackTrace);
}

} // namespace

// label_ reads the member, not the parameter, which has been moved from by then, so applied_ must
// stay declared before label_.
ShareImportEntry::ShareImportEntry(AppDatabase& database, AppliedImport applied, std::function<void()> onChanged)
    : database_(database), applied_(std::move(applied)), onChanged_(std::move(onChanged)), label_(shareImportLabel(applied_.plan)) {}

void ShareImportEntry::execute() {
  try {
    // If this throws, the assignment is skipped and applied_ keeps describing the earlier apply.
    applied_ = applyMergePlanNow(database_, applied_.plan, &applied_);
  } catch (...) {
    logged(QStringLiteral("[share] redoing an import failed"), std::current_exception());
    throw;
  }
  changedAfterCommit();
}

void ShareImportEntry::undo() {
  try {
    revertShareImportNow(database_, applied_);
  } catch (...) {
    logged(QStringLiteral("[share] undoing an import failed"), std::current_exception());
    throw;
  }
  changedAfterCommit();
}

void ShareImportEntry::changedAfterCommit() const {
  if (!onChanged_ || !QCoreApplication::instance()) return;
  // The step runs inside the history's transaction; the list is read once the job is over.
  QMetaObject::invokeMethod(QCoreApplication::instance(), onChanged_, Qt::QueuedConnection);
}

} // namespace corvane
