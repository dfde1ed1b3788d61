/*
 * Enforces what a tool call may do and read: requireCapability() and chargeRead() throw typed
 * errors, and chargeRead() keeps its totals by budget name in a map that copies of a context
 * share.
 */
#include "ai/providers/tools/tool_context.h"

namespace corvane {

CapabilityDenied::CapabilityDenied(QString capability)
    : AppError(ErrorKind::Other, QStringLiteral("The capability %1 is not granted").arg(capability)),
      capability_(std::move(capability)) {}

// The base is initialised before the members, so the message is built before budgetName is moved
// from.
ReadBudgetExceeded::ReadBudgetExceeded(QString budgetName, qint64 limit)
    : AppError(ErrorKind::Other, QStringLiteral("The read budget %1 of %2 is used up").arg(budgetName).arg(limit)),
      budgetName_(std::move(budgetName)),
      limit_(limit) {}

void requireCapability(bool granted, const QString& capability) {
  if (!granted) throw CapabilityDenied(capability);
}

void TouchedSet::add(const QStringList& texts) {
  for (const QString& text : texts) texts_.insert(text);
}

ToolRunContext ToolRunContext::init(std::shared_ptr<CancelToken> cancelToken, std::shared_ptr<const void> target) {
  ToolRunContext context;
  context.cancelToken = std::move(cancelToken);
  context.target = std::move(target);
  context.budgetLimit = 0;
  return context;
}

void ToolRunContext::chargeRead(qint64 units) const {
  if (!budgetName) throw ReadBudgetExceeded(QStringLiteral("none"), 0);
  const qint64 used = usage(*budgetName);
  // Checked before the total is stored: with a limit of 100 and 90 used, 10 units pass and 11
  // throw. Without a limit, reads are only counted.
  if (budgetLimit && *budgetLimit < used + units) throw ReadBudgetExceeded(*budgetName, *budgetLimit);
  usageByBudget->insert(*budgetName, used + units);
}

qint64 ToolRunContext::usage(const QString& name) const {
  return usageByBudget->value(name, 0);
}

} // namespace corvane
