#pragma once

#include "analysis/engine/requests/expansion_outcome.h"
#include "analysis/engine/setup/analysis_budget.h"
#include "settings/tracked_settings.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace corvane {

// The stored seconds per request of each provider and model ("code_analysis_pace"), which the
// set-up's estimates read.
class PaceStore {
 public:
  explicit PaceStore(TrackedSettings& settings) : settings_(settings) {}

  // None for a missing or unreadable entry.
  QCoro::Task<std::optional<PaceRecord>> read(QString model, QString provider);
  // Folds a session's timed requests into the stored entry within one settings edit, so sessions
  // ending together all count and other keys stay as they are; gives the new record, or the
  // stored one when no request took time (then nothing is written). A failed save is logged.
  QCoro::Task<std::optional<PaceRecord>> record(QList<RequestStats> requests, QString model, QString provider);
  // Sets one entry, keeping the others.
  QCoro::Task<> write(PaceRecord pace, QString model, QString provider);

 private:
  TrackedSettings& settings_;
};

} // namespace corvane
