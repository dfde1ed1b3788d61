#pragma once

#include "app/log/app_error.h"
#include "platform/cancel_token.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace corvane {

// What the tools of a run may do. The default grants nothing and allows no host.
struct SandboxPolicy {
  bool localFiles = false;
  bool egress = false;
  bool mapWrite = false;
  QSet<QString> egressHosts;
};

// A capability ("localFiles", "egress" or "mapWrite") that the policy does not grant.
class CapabilityDenied : public AppError {
 public:
  explicit CapabilityDenied(QString capability);
  QString typeName() const override { return QStringLiteral("CapabilityDenied"); }
  const QString& capability() const { return capability_; }

 private:
  QString capability_;
};

// A read past the budget: its name and limit, "none" and 0 when the context has no budget.
class ReadBudgetExceeded : public AppError {
 public:
  ReadBudgetExceeded(QString budgetName, qint64 limit);
  QString typeName() const override { return QStringLiteral("ReadBudgetExceeded"); }
  const QString& budgetName() const { return budgetName_; }
  qint64 limit() const { return limit_; }

 private:
  QString budgetName_;
  qint64 limit_;
};

// Returns when granted, otherwise throws CapabilityDenied naming the capability.
void requireCapability(bool granted, const QString& capability);

// The texts the calls of one run touched (the papers the article tools returned, say).
class TouchedSet {
 public:
  void add(const QStringList& texts);
  const QSet<QString>& texts() const { return texts_; }

 private:
  QSet<QString> texts_;
};

// What a tool sees of its run. Copies share the touched set and the usage map.
struct ToolRunContext {
  std::shared_ptr<CancelToken> cancelToken;
  // What the run works on; opaque to the framework.
  std::shared_ptr<const void> target;
  std::shared_ptr<TouchedSet> touched = std::make_shared<TouchedSet>();
  SandboxPolicy policy;
  std::shared_ptr<QHash<QString, qint64>> usageByBudget = std::make_shared<QHash<QString, qint64>>();
  std::optional<QString> budgetName;
  std::optional<qint64> budgetLimit;
  // What tool sets keep for the run by name ("articles": its opened corpus); freed with the
  // run's last context.
  std::shared_ptr<QHash<QString, std::shared_ptr<void>>> attachments = std::make_shared<QHash<QString, std::shared_ptr<void>>>();

  static ToolRunContext init(std::shared_ptr<CancelToken> cancelToken, std::shared_ptr<const void> target = {});

  // Spends units of this context's budget, or throws ReadBudgetExceeded and spends nothing.
  void chargeRead(qint64 units) const;
  qint64 usage(const QString& budgetName) const;
};

} // namespace corvane
