#pragma once

#include "app/log/log.h"

namespace corvane {

// Per-element log lines of one pass over an edit list. A reply may hold hundreds of thousands of
// broken elements; past the first few of a pass only their number is logged, so one reply
// cannot flood the log. Callers build a line's fields (an error object among them) only when
// `admits` says the line will be written.
class ElementLogBudget {
 public:
  bool admits(LogLevel level);
  // One line with the number of element lines left out, when there were any.
  ~ElementLogBudget();

  ElementLogBudget() = default;
  ElementLogBudget(const ElementLogBudget&) = delete;
  ElementLogBudget& operator=(const ElementLogBudget&) = delete;

 private:
  int written_ = 0;
  qint64 leftOut_ = 0;
  LogLevel leftOutLevel_ = LogLevel::debug;
};

// True when a line of that level passes the log's filter.
bool logWrites(LogLevel level);

} // namespace corvane
