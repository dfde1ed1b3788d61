#include "ai/map/edits/element_log_budget.h"

namespace corvane {

namespace {

constexpr int kElementLines = 8;

} // namespace

bool ElementLogBudget::spend() {
  if (written_ < kElementLines) {
    ++written_;
    return true;
  }
  ++leftOut_;
  return false;
}

void ElementLogBudget::debug(const QString& message, const LogFields& fields) {
  if (spend()) Log::debug(message, fields);
}

void ElementLogBudget::warn(const QString& message, const LogFields& fields) {
  if (spend()) Log::warn(message, fields);
}

ElementLogBudget::~ElementLogBudget() {
  if (leftOut_ > 0) Log::debug(QStringLiteral("[edits] further element lines were left out"), {CountLogField(QStringLiteral("count"), leftOut_)});
}

} // namespace corvane
