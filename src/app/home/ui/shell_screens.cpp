#include "app/home/ui/shell_screens.h"

#include "app/about/ui/document_page.h"
#include "app/frame/message_bar.h"
#include "app/frame/page_stack.h"
#include "app/updates/ui/update_flow.h"

namespace corvane {

void useShellScreens(HomeServices& services, ShellScreens screens) {
  if (screens.links) {
    services.openQuickStart = [folder = screens.assetsFolder, links = screens.links](QWidget* from) {
      openQuickStartPage(from, folder, *links);
    };
  }
  if (screens.settingsServices) {
    services.openSettings = [factory = screens.settingsServices](QWidget* from) {
      PageStack::pushFrom(from, new SettingsScreen(factory(from), SettingsTab::ai), QStringLiteral("Settings"));
    };
  }
  if (screens.checker && screens.links && screens.launcher) {
    services.runAutomaticUpdateCheck = [screens](QWidget* screen, MessageBarHost* messages) {
      return runAutomaticUpdateCheck(UpdateFlowContext{QPointer<QWidget>(screen), QPointer<MessageBarHost>(messages),
                                                       screens.checker, screens.links, screens.launcher});
    };
  }
}

} // namespace corvane
