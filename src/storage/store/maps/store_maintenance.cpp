#include "app/log/fire_and_forget.h"
#include "app/log/log.h"
#include "storage/store/app_database.h"

#include <QCoroTimer>
#include <QPointer>

#include <chrono>

namespace corvane {

void AppDatabase::startMaintenance(const QFont& baseTextStyle) {
  if (maintenanceStarted_) return;
  maintenanceStarted_ = true;
  fireAndForget(runMaintenance(baseTextStyle));
}

QCoro::Task<> AppDatabase::runMaintenance(QFont baseTextStyle) {
  const QPointer<AppDatabase> self(this);
  const quint64 opening = opening_;
  const auto stillOpen = [&] { return self && self->opening_ == opening; };
  // After the current event: the screen that asked is shown first.
  co_await QCoro::sleepFor(std::chrono::milliseconds(0));
  if (!stillOpen()) co_return;
  // Each pass on its own: a failing one is logged and does not keep the other from running.
  try {
    QCoro::Task<int> placing = backfillNodePositions(baseTextStyle);
    co_await placing;
  } catch (...) {
    Log::error(QStringLiteral("[db] position back-fill failed"), {}, std::current_exception());
  }
  if (!stillOpen()) co_return;
  try {
    pruneTombstones();
  } catch (...) {
    Log::error(QStringLiteral("[db] tombstone pruning failed"), {}, std::current_exception());
  }
  emit maintenanceFinished();
}

} // namespace corvane
