/*
 * Stops a set-up run between steps once its scope is canceled, and clears what earlier steps left
 * behind by awaiting their clean-ups one after another.
 */
#include "runtimes/process/cancel_scope.h"

#include "app/log/log.h"

namespace corvane {

SetupCanceled::SetupCanceled(QString step) : AppError(ErrorKind::Other, std::move(step)) {}

void CancelScope::throwIfCanceled(const QString& stepText) const {
  if (isCanceled()) throw SetupCanceled(stepText);
}

QCoro::Task<QStringList> CancelScope::runCleanups() {
  if (cleanupsDone_) co_return QStringList();
  // Set before the first co_await, so a second call made while a clean-up is suspended returns an
  // empty list.
  cleanupsDone_ = true;
  const auto pending = std::exchange(cleanups_, {});
  QStringList cleared;
  for (const auto& [label, action] : pending) {
    try {
      co_await action();
      cleared.append(label);
    } catch (...) {
      Log::warn(QStringLiteral("[cancel] could not clear a leftover"),
                {TextLogField(QStringLiteral("what"), label), ErrorKindLogField(QStringLiteral("err"), std::current_exception())});
    }
  }
  co_return cleared;
}

} // namespace corvane
