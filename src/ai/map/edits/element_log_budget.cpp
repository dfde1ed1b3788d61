/*
 * Admits the first few lines of a pass and counts the rest, so one object should live exactly as
 * long as its pass: the destructor writes the summary.
 */
#include "ai/map/edits/element_log_budget.h"

#include <algorithm>

namespace corvane {

namespace {

constexpr int kElementLines = 8;

} // namespace

bool logWrites(LogLevel level) { return level >= Log::minimumLevel(); }

bool ElementLogBudget::admits(LogLevel level) {
  // Lines the filter drops neither use up the budget nor count as left out.
  if (!logWrites(level)) return false;
  if (written_ < kElementLines) {
    ++written_;
    return true;
  }
  ++leftOut_;
  leftOutLevel_ = std::max(leftOutLevel_, level);
  return false;
}

ElementLogBudget::~ElementLogBudget() {
  if (leftOut_ > 0)
    Log::write(QStringLiteral("[edits] further element lines were left out"), {CountLogField(QStringLiteral("count"), leftOut_)},
               leftOutLevel_);
}

} // namespace corvane
