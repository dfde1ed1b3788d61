#pragma once

#include "app/frame/app_dialog.h"
#include "app/startup/install_channel.h"
#include "app/updates/installer_download.h"
#include "app/updates/update_checker.h"

#include <QLabel>
#include <QPointer>

#include <optional>

class QProgressBar;

namespace corvane {

class MessageBarHost;
class UrlLauncher;

// A command in a monospaced, selectable, shaded box with a "Copy command" button.
class UpdateCommandBox : public QWidget {
  Q_OBJECT
 public:
  UpdateCommandBox(const QString& command, MessageBarHost* messages, QWidget* parent = nullptr);
};

// A newer version with an installer: "Skip this version", "Later", "Install now".
class UpdateDialog : public AppDialog {
  Q_OBJECT
 public:
  UpdateDialog(UpdateChecker& checker, const UpdateCheckResult& result, UrlLauncher& links, QWidget* parent = nullptr);
  // true: install now; false: later or skipped; nothing: closed another way.
  std::optional<bool> answer() const { return answer_; }

 private:
  std::optional<bool> answer_;
};

// A store-managed copy, or a direct download without an installer for this platform.
class UpdateInfoDialog : public AppDialog {
  Q_OBJECT
 public:
  UpdateInfoDialog(UpdateChecker& checker, const UpdateCheckResult& result, const InstallChannel& channel,
                   UrlLauncher& links, MessageBarHost* messages, QWidget* parent = nullptr);
};

// Downloads, verifies and starts the installer; only "Cancel" while it runs.
class UpdateDownloadDialog : public AppDialog {
  Q_OBJECT
 public:
  UpdateDownloadDialog(UpdateChecker& checker, UpdateCheckResult result, InstallerLauncher& launcher,
                       QWidget* parent = nullptr);
  // Runs the download; the dialog closes with its outcome unless the application ended.
  QCoro::Task<UpdateDownloadOutcome> run();
  QString statusText() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void setProgress(std::optional<double> progress);

  UpdateChecker& checker_;
  UpdateCheckResult result_;
  InstallerLauncher& launcher_;
  std::shared_ptr<CancelToken> cancel_ = CancelToken::create();
  std::optional<double> progress_;
  bool cancelling_ = false;
  QLabel* status_;
  QProgressBar* ring_;
  QPushButton* cancelButton_;
};

// "Update available: 1.5.0", or "Update available" without a version.
QString updateDialogTitle(const UpdateCheckResult& result);

} // namespace corvane
