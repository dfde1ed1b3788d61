#pragma once

#include "runtimes/local_runtime_driver.h"
#include "runtimes/process/cancel_scope.h"
#include "runtimes/setup/setup_installer.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

namespace corvane::runtimes {

enum class ProvisionPhase { idle, checking, installing, starting, ready, failed, canceling, canceled };
enum class ProvisionOutcome { ready, needsDownload, failed, canceled };

// Where one runtime's set-up stands; replaced whole on every change.
struct ProvisionState {
  ProvisionPhase phase = ProvisionPhase::idle;
  QString model;
  bool installed = false;
  bool running = false;
  bool modelPresent = false;
  bool alreadyInstalled = false;
  bool alreadyRunning = false;
  QString message;
  QString errorText;
  QString errorDetail;
  QStringList cleaned;
  QStringList notes;
  bool operator==(const ProvisionState&) const = default;
};

// "Canceled. Removed a, b and c." and the notes, or "Canceled. Nothing was left behind.".
QString cancelSummary(const QStringList& cleaned, const QStringList& notes);

// Brings one runtime to the point where it answers at an endpoint, installing and starting it
// when needed, and tells whether it holds the model. It never downloads the model. A run can be
// stopped at any step: what it started is ended and what it left is removed, once.
class RuntimeProvisioner : public QObject {
  Q_OBJECT
 public:
  using Sleep = std::function<QCoro::Task<>(std::chrono::milliseconds)>;
  struct Services {
    QString providerId;
    LocalRuntimeDriver* driver = nullptr;
    std::shared_ptr<SetupInstaller> installer;  // none: a local runtime cannot be set up here
    Sleep sleep;                                // empty: a timer of the event loop
    std::chrono::milliseconds startBudget{8000};
    int polls = 40;
    std::chrono::milliseconds pollInterval{250};
  };

  explicit RuntimeProvisioner(Services services, QObject* parent = nullptr);

  const ProvisionState& state() const { return state_; }
  const QString& providerId() const { return services_.providerId; }
  // One run; an earlier run of this runtime is stopped first.
  QCoro::Task<ProvisionOutcome> provision(QString endpoint, QString model);
  // Cancels the run in progress, if any, and waits until it has cleaned up.
  QCoro::Task<> stop();

 signals:
  void changed(const ProvisionState& state);

 private:
  struct Run;
  class Failure;
  QCoro::Task<ProvisionOutcome> steps(std::shared_ptr<Run> run, QString endpoint, QString model);
  QCoro::Task<> startAndWait(std::shared_ptr<Run> run, QString endpoint);
  QCoro::Task<ProvisionOutcome> failureEnding(std::shared_ptr<Run> run, QString message);
  QCoro::Task<ProvisionOutcome> cancelEnding(std::shared_ptr<Run> run);
  QCoro::Task<> pause(std::chrono::milliseconds duration, const std::shared_ptr<Run>& run);
  QString label() const;
  void publish(ProvisionState next);
  template <typename Change>
  void update(Change change) {
    ProvisionState next = state_;
    next.errorText.clear();
    next.errorDetail.clear();
    change(next);
    publish(std::move(next));
  }

  Services services_;
  ProvisionState state_;
  std::shared_ptr<Run> current_;
};

// One provisioner per provider id, each made on first use.
class RuntimeProvisioners {
 public:
  using Factory = std::function<std::unique_ptr<RuntimeProvisioner>(const QString& providerId)>;
  explicit RuntimeProvisioners(Factory factory) : factory_(std::move(factory)) {}
  RuntimeProvisioner& provisionerFor(const QString& providerId);

 private:
  Factory factory_;
  std::map<QString, std::unique_ptr<RuntimeProvisioner>> provisioners_;
};

} // namespace corvane::runtimes
