#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

namespace corvane {

class InstallerLauncher;
class MessageBarHost;
class UpdateChecker;
class UrlLauncher;

// What an update check needs of the screen that started it. Every step that touches the screen
// first checks that it is still shown.
struct UpdateFlowContext {
  QPointer<QWidget> screen;
  QPointer<MessageBarHost> messages;
  UpdateChecker* checker = nullptr;
  UrlLauncher* links = nullptr;
  InstallerLauncher* launcher = nullptr;

  bool screenShown() const { return screen && screen->isVisible(); }
};

// The whole flow: check, then offer the installer or explain who manages updates. A manual check
// is forced and reports its outcome in the message bar; an automatic one fails silently.
QCoro::Task<> checkForUpdates(UpdateFlowContext context, bool manual = false);

// Starts an automatic check when the screen is shown and the user has not turned it off.
QCoro::Task<> runAutomaticUpdateCheck(UpdateFlowContext context);

} // namespace corvane
