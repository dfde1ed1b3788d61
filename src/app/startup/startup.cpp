/*
 * Runs the startup steps in a fixed order: the log file comes first so that the later steps can be
 * recorded, and the UI starts last, once version and channel have been handed to the log.
 */
#include "app/startup/startup.h"

#include "app/log/log.h"
#include "app/startup/error_hooks.h"
#include "app/startup/install_channel.h"
#include "app/startup/log_file.h"
#include "app/startup/version_label.h"
#include "platform/standard_folders.h"
#include "platform/window_manager.h"

#include <QDateTime>

namespace corvane {

void runStartup(WindowManager& windowManager, const std::function<void()>& startUi) {
  // The error hooks go in only when a log file is open; without one, startup carries on without
  // hooks.
  if (openLogFile(applicationSupportFolder(), QDateTime::currentDateTime())) installErrorHooks();
  windowManager.ensureInitialized();

  const QString label = versionLabel(PackageInfo::current());
  windowManager.setTitle(QStringLiteral("Corvane ") + label);
  Log::write(QStringLiteral("version"), {IdLogField(QStringLiteral("app"), label)});
  Log::flush();

  const InstallChannel& channel = InstallChannel::current();
  QString channelLine = QStringLiteral("channel  : ") + channel.id();
  if (!channel.isDirectDownload()) channelLine += QStringLiteral(" (updates managed by ") + channel.displayName() + u')';
  Log::write(channelLine);
  Log::flush();

  Log::write(QStringLiteral("runApp   : starting"));
  startUi();
}

} // namespace corvane
