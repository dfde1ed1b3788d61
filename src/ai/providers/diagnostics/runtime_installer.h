#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace corvane {

// A local runtime's installer, as far as the connection test needs it: whether the runtime is
// installed on this computer. The local-runtime set-up provides it.
class RuntimeInstaller {
 public:
  virtual ~RuntimeInstaller() = default;
  virtual QCoro::Task<bool> isInstalled() = 0;
};

// The installer of a provider's runtime, or none (then no fault is diagnosed and no fix offered).
using RuntimeInstallerLookup = std::function<std::shared_ptr<RuntimeInstaller>(const QString& providerId)>;

} // namespace corvane
