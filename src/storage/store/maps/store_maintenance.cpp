#include "app/log/fire_and_forget.h"
#include "storage/store/app_database.h"

#include <QTimer>

namespace corvane {

namespace {

// One pass as a task of its own, so its failure is reported like any other detached work and
// does not keep the next pass from running.
QCoro::Task<> runPass(std::function<void()> pass) {
  pass();
  co_return;
}

} // namespace

void AppDatabase::startMaintenance(const QFont& baseTextStyle) {
  if (maintenanceStarted_) return;
  maintenanceStarted_ = true;
  QTimer::singleShot(0, this, [this, baseTextStyle] {
    std::function<void()> positions = [this, baseTextStyle] { backfillNodePositions(baseTextStyle); };
    fireAndForget(runPass(std::move(positions)));
    std::function<void()> pruning = [this] { pruneTombstones(); };
    fireAndForget(runPass(std::move(pruning)));
  });
}

} // namespace corvane
