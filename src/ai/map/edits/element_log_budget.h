#pragma once

#include "app/log/log.h"

namespace corvane {

// Per-element log lines of one pass over an edit list. A reply may hold hundreds of thousands of
// broken elements; past the first few of a pass only their number is logged, so one reply
// cannot flood the log.
class ElementLogBudget {
 public:
  void debug(const QString& message, const LogFields& fields);
  void warn(const QString& message, const LogFields& fields);
  // One line with the number of element lines left out, when there were any.
  ~ElementLogBudget();

  ElementLogBudget() = default;
  ElementLogBudget(const ElementLogBudget&) = delete;
  ElementLogBudget& operator=(const ElementLogBudget&) = delete;

 private:
  bool spend();

  int written_ = 0;
  qint64 leftOut_ = 0;
};

} // namespace corvane
