#include "app/home/ui/shell_screens.h"

#include "app/about/ui/document_page.h"
#include "app/frame/message_bar.h"
#include "app/frame/page_stack.h"
#include "app/log/fire_and_forget.h"
#include "app/updates/ui/update_flow.h"
#include "storage/store/coroutine_waiters.h"

#include <QVBoxLayout>

namespace corvane {

QCoro::Task<> openSettingsScreen(QWidget* from, SettingsServicesFactory factory, std::optional<SettingsTab> tab,
                                 bool testOnOpen) {
  // The page exists before the screen, so that the screen's services (its close, the dialogs it
  // parents) refer to the page that is shown rather than the screen under it. The screen brings
  // its own title bar and back button.
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new SettingsScreen(factory(page), tab, nullptr, testOnOpen));
  PageStack::pushFrom(from, page, QString());
  CoroutineWaiters closed;
  QObject::connect(page, &QObject::destroyed, [&closed] { closed.wakeAll(); });
  co_await closed.wait();
}

void useShellScreens(HomeServices& services, ShellScreens screens) {
  if (screens.links) {
    services.openQuickStart = [folder = screens.assetsFolder, links = screens.links](QWidget* from) {
      openQuickStartPage(from, folder, *links);
    };
  }
  if (screens.settingsServices) {
    services.openSettings = [factory = screens.settingsServices](QWidget* from) {
      fireAndForget(openSettingsScreen(from, factory, SettingsTab::ai));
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
