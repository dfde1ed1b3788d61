#pragma once

#include "runtimes/setup/cancel_race.h"
#include "runtimes/setup/setup_installer.h"

#include <QCoroTimer>

#include <chrono>

namespace corvane::runtimes::test {

// Installs nothing: it waits in its stream until the set-up is stopped, so a set-up stays at
// installing for as long as a test or a screenshot needs.
class WaitingInstaller : public SetupInstaller {
 public:
  QCoro::Task<bool> isInstalled() override { co_return false; }
  bool countsReachableAsInstalled() const override { return false; }
  QCoro::AsyncGenerator<InstallProgress> install(CancelScope& scope) override {
    InstallProgress step{"running installer"};
    co_yield step;
    co_await untilCanceled(QCoro::sleepFor(std::chrono::seconds(60)), scope.signal());
    scope.throwIfCanceled("the Ollama install");
  }
  QCoro::Task<> startService(QString, std::optional<int>, const CancelScope&) override { co_return; }
};

} // namespace corvane::runtimes::test
