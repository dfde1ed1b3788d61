#pragma once

#include "runtimes/downloads/model_download_manager.h"
#include "runtimes/local_runtime_driver.h"
#include "runtimes/setup/installers_here.h"
#include "runtimes/setup/runtime_provisioner.h"
#include "settings/ai/local_model_setup.h"
#include "settings/ai/local_runtime_status.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

namespace corvane {

// The local-runtime services of one application run: the installers, one set-up flow per runtime
// and the one download manager, with the hooks the settings screen is given.
class LocalRuntimeServices {
 public:
  explicit LocalRuntimeServices(runtimes::LocalRuntimeDrivers& drivers);
  ~LocalRuntimeServices();

  runtimes::ModelDownloadManager& downloads() { return downloads_; }
  runtimes::RuntimeProvisioner& provisioner(const QString& runtimeId) { return provisioners_.provisionerFor(runtimeId); }
  runtimes::RuntimeProvisioners& provisioners() { return provisioners_; }
  RuntimeInstallerLookup installerLookup();

  LocalModelSetup modelSetup();
  LocalRuntimeStatusProbe statusProbe();
  QCoro::Task<> showSetupSheet(QWidget* parent, QString runtimeId, QString baseUrl, QString model);
  QCoro::Task<> showDownloadsSheet(QWidget* parent, QString baseUrl, QString runtimeId);
  // Starts fetching `model` into the runtime when one is given (the transfer goes on by itself),
  // then shows the runtime's downloads sheet over `parent`; completes when the sheet closes.
  QCoro::Task<> downloadModelAndShow(QWidget* parent, QString baseUrl, QString runtimeId, std::optional<QString> model);

 private:
  runtimes::LocalRuntimeDrivers& drivers_;
  runtimes::SetupInstallers installers_;
  runtimes::RuntimeProvisioners provisioners_;
  runtimes::ModelDownloadManager downloads_;
};

} // namespace corvane
