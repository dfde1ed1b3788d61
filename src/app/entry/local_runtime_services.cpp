/*
 * Joins the runtime drivers, installers, set-up flows and download manager into callbacks for the
 * settings screen, and opens the matching sheets. Outcomes from the runtime side are translated
 * into the settings side's own enums on the way out. The drivers are held by reference and the
 * callbacks capture `this`, so the drivers must outlive this object and no callback may run after
 * it is destroyed.
 */
#include "app/entry/local_runtime_services.h"

#include "app/log/fire_and_forget.h"
#include "runtimes/model_catalogue.h"
#include "runtimes/ui/model_downloads_sheet.h"
#include "runtimes/ui/runtime_setup_panel.h"

namespace corvane {

namespace {

ModelSetupOutcome setupOutcome(runtimes::ProvisionOutcome outcome) {
  switch (outcome) {
    case runtimes::ProvisionOutcome::ready: return ModelSetupOutcome::ready;
    case runtimes::ProvisionOutcome::needsDownload: return ModelSetupOutcome::needsDownload;
    case runtimes::ProvisionOutcome::failed: return ModelSetupOutcome::failed;
    case runtimes::ProvisionOutcome::canceled: return ModelSetupOutcome::canceled;
  }
  // Without a default in the switch, a compiler can warn when an outcome is added. A value outside
  // the enum ends up here and counts as failed.
  return ModelSetupOutcome::failed;
}

// Stalled and detached transfers still go on in the runtime: they count as running.
ModelDownloadStatus settingsStatus(runtimes::DownloadStatus status) {
  switch (status) {
    case runtimes::DownloadStatus::queued: return ModelDownloadStatus::queued;
    case runtimes::DownloadStatus::completed: return ModelDownloadStatus::completed;
    case runtimes::DownloadStatus::failed: return ModelDownloadStatus::failed;
    case runtimes::DownloadStatus::canceled: return ModelDownloadStatus::canceled;
    default: return ModelDownloadStatus::running;
  }
}

// Taking the task by value keeps it alive in this coroutine's frame until it finishes. The bool is
// dropped because `fireAndForget` is given a task without a result.
QCoro::Task<> ignoreResult(QCoro::Task<bool> task) { co_await std::move(task); }

} // namespace

LocalRuntimeServices::LocalRuntimeServices(runtimes::LocalRuntimeDrivers& drivers)
    : drivers_(drivers),
      provisioners_([this](const QString& runtimeId) {
        // The factory reads `drivers_` and `installers_`, which are declared before
        // `provisioners_` and so are initialised earlier and destroyed later. Keep that member
        // order.
        return std::make_unique<runtimes::RuntimeProvisioner>(runtimes::RuntimeProvisioner::Services{
            .providerId = runtimeId, .driver = &drivers_.driverFor(runtimeId), .installer = installers_.installerFor(runtimeId)});
      }),
      downloads_({.drivers = &drivers}) {}

// Transfers stop and no tool is left running once the application goes.
LocalRuntimeServices::~LocalRuntimeServices() { downloads_.dispose(); }

RuntimeInstallerLookup LocalRuntimeServices::installerLookup() {
  return [this](const QString& providerId) -> std::shared_ptr<RuntimeInstaller> { return installers_.installerFor(providerId); };
}

LocalModelSetup LocalRuntimeServices::modelSetup() {
  LocalModelSetup setup;
  setup.provision = [this](QString runtimeId, QString baseUrl, QString model) -> QCoro::Task<ModelSetupOutcome> {
    const runtimes::ProvisionOutcome outcome = co_await provisioner(runtimeId).provision(std::move(baseUrl), std::move(model));
    co_return setupOutcome(outcome);
  };
  // Returns without waiting for the transfer; its progress is read through `download` and
  // `unfinishedDownloads` below.
  setup.startDownload = [this](QString baseUrl, QString model, QString runtimeId) {
    fireAndForget(ignoreResult(downloads_.start(std::move(baseUrl), std::move(model), std::move(runtimeId))));
  };
  setup.download = [this](QString model, QString runtimeId) -> std::optional<ModelDownloadStatus> {
    // The pointer is read at once and not kept, so later changes to the registry cannot leave it
    // dangling. An empty result means that no download is recorded for this pair of model and
    // runtime.
    const runtimes::ModelDownload* download = downloads_.registry().find({model, runtimeId});
    if (!download) return std::nullopt;
    return settingsStatus(download->status);
  };
  setup.unfinishedDownloads = [this](QString runtimeId) {
    int count = 0;
    for (const runtimes::ModelDownload& download : downloads_.registry().downloads)
      if (download.key.runtimeId == runtimeId && download.isActive()) ++count;
    return count;
  };
  return setup;
}

LocalRuntimeStatusProbe LocalRuntimeServices::statusProbe() {
  LocalRuntimeStatusProbe probe;
  // The captured `this` is stored in the closure, not in the coroutine frame, and is used again
  // after a suspension. The closure must therefore stay alive until the returned task completes;
  // the same holds for `modelStatus`.
  probe.runtimeState = [this](QString runtimeId, QString baseUrl, std::shared_ptr<CancelToken> cancel) -> QCoro::Task<LocalRuntimeFault> {
    runtimes::LocalRuntimeDriver& driver = drivers_.driverFor(runtimeId);
    if (co_await driver.isReachable(baseUrl, cancel)) co_return LocalRuntimeFault::none;
    // Whoever asked has gone: the installer's own look is not wanted either.
    if (cancel && cancel->isCancelled()) co_return LocalRuntimeFault::notRunning;
    // The installer is asked only when the runtime does not answer: a reachable one has already
    // returned `none`, however it was installed.
    const bool installed = co_await installers_.installerFor(runtimeId)->isInstalled();
    co_return installed ? LocalRuntimeFault::notRunning : LocalRuntimeFault::notInstalled;
  };
  probe.modelStatus = [this](QString runtimeId, QString baseUrl, QString model,
                             std::shared_ptr<CancelToken> cancel) -> QCoro::Task<std::optional<LocalModelStatus>> {
    runtimes::LocalRuntimeDriver& driver = drivers_.driverFor(runtimeId);
    // An empty result means the status is unknown, which differs from a status that says the model
    // is not installed.
    if (!co_await driver.isReachable(baseUrl, cancel)) co_return std::nullopt;
    const QMap<QString, qint64> sizes = co_await driver.modelSizes(baseUrl, cancel);
    // One size list answers both questions when it names the model. With sizes {a: 5}, model a
    // gives {true, 5}, while model b needs the separate query below and comes back without a size.
    if (sizes.contains(model)) co_return LocalModelStatus{true, sizes.value(model)};
    if (cancel && cancel->isCancelled()) co_return std::nullopt;
    co_return LocalModelStatus{co_await driver.isModelInstalled(baseUrl, model, cancel), std::nullopt};
  };
  return probe;
}

QCoro::Task<> LocalRuntimeServices::showSetupSheet(QWidget* parent, QString runtimeId, QString baseUrl, QString model) {
  // The sheet takes the model before the address, the reverse of this method's order. Both are
  // QString, so the compiler would not notice a swap.
  co_await runtimes::showRuntimeSetupSheet(provisioner(runtimeId), parent, std::move(model), std::move(baseUrl));
}

QCoro::Task<> LocalRuntimeServices::showDownloadsSheet(QWidget* parent, QString baseUrl, QString runtimeId) {
  co_await runtimes::showModelDownloadsSheet({.manager = &downloads_, .drivers = &drivers_}, parent, std::move(baseUrl), std::move(runtimeId));
}

QCoro::Task<> LocalRuntimeServices::downloadModelAndShow(QWidget* parent, QString baseUrl, QString runtimeId,
                                                       std::optional<QString> model) {
  // The address and runtime id are copied here because the sheet below still needs them; moving
  // them would leave it with emptied texts. The download's result is not awaited, so the sheet
  // opens even if the start fails later.
  if (model) fireAndForget(ignoreResult(downloads_.start(baseUrl, *model, runtimeId)));
  QCoro::Task<> shown = showDownloadsSheet(parent, std::move(baseUrl), std::move(runtimeId));
  co_await shown;
}

} // namespace corvane
