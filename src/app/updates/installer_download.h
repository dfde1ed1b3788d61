#pragma once

#include "app/updates/update_checker.h"
#include "platform/cancel_token.h"

#include <QString>

#include <functional>
#include <memory>

namespace corvane {

struct UpdateDownloadOutcome {
  bool ok = false;
  QString message;
};

// Starts a verified installer and ends the application. Tests put a recording launcher here.
class InstallerLauncher {
 public:
  virtual ~InstallerLauncher() = default;
  // Returns false when the installer could not be started (the application then keeps running).
  virtual bool launchInstaller(const QString& path) = 0;
};

// Starts the file directly as a detached process, without a shell, then quits with exit code 0.
class DetachedInstallerLauncher : public InstallerLauncher {
 public:
  bool launchInstaller(const QString& path) override;
};

// Downloads the result's installer into a fresh "corvane-update-" folder of the temporary
// folder, checks its SHA-256 and hands it to the launcher. Nothing is left behind on failure.
QCoro::Task<UpdateDownloadOutcome> downloadInstaller(UpdateChecker& checker, const UpdateCheckResult& result,
                                                     std::shared_ptr<CancelToken> cancel,
                                                     std::function<void(qint64, qint64)> progress,
                                                     InstallerLauncher& launcher);

// The SHA-256 of a file as lower-case hexadecimal; empty when it cannot be read.
QString fileSha256(const QString& path);

} // namespace corvane
