#include "home_screen_fixture.h"

#include "app/about/ui/document_page.h"
#include "app/frame/page_stack.h"
#include "app/home/ui/shell_screens.h"
#include "platform/qsettings_plain_preferences.h"
#include "settings/data_directory_setting.h"
#include "settings/text_scale_notifier.h"
#include "settings/theme_mode_notifier.h"

#include <QPushButton>

namespace corvane::test {
namespace {

class NoLinks : public UrlLauncher {
 public:
  bool launch(const QUrl&) override { return false; }
};

class ShellScreensTest : public HomeScreenFixture {
 protected:
  // The home screen at the bottom of a navigation stack, as the shell shows it.
  PageStack& showInStack() {
    NoLinks* links = &links_;
    ShellScreens shell;
    shell.assetsFolder = QStringLiteral(CORVANE_SOURCE_ASSETS);
    shell.links = links;
    shell.settingsServices = [this](QWidget*) {
      SettingsScreenServices settingsServices;
      settingsServices.theme = &theme;
      settingsServices.textScale = &textScale;
      settingsServices.dataDirectory = &dataDirectory;
      settingsServices.preferences = &preferences;
      settingsServices.defaultDataDirectory = [] { return QStringLiteral("/data"); };
      settingsServices.close = [this] { stack->pop(); };
      return settingsServices;
    };
    useShellScreens(services, shell);
    showScreen();
    stack = std::make_unique<PageStack>(screen.release());
    screen.reset(static_cast<HomeScreen*>(stack->widget(0)));
    stack->resize(900, 700);
    stack->show();
    settle();
    return *stack;
  }
  ~ShellScreensTest() override {
    (void)screen.release();  // the stack owns it
    stack.reset();
  }

  NoLinks links_;
  QTemporaryDir preferencesDir;
  QSettingsPlainPreferences preferences{preferencesDir.filePath("prefs.ini")};
  ThemeModeNotifier theme{settings};
  TextScaleNotifier textScale{settings};
  DataDirectorySetting dataDirectory{preferences};
  std::unique_ptr<PageStack> stack;
};

TEST_F(ShellScreensTest, FeaturesAndSetupAndSettingsArePushedOverTheHomeScreen) {
  PageStack& pages = showInStack();
  action("btn_quick_start")->trigger();
  settle();
  ASSERT_EQ(pages.depth(), 2);
  EXPECT_NE(pages.currentWidget()->findChild<DocumentPage*>(), nullptr);
  pages.pop();

  action("btn_settings")->trigger();
  settle();
  ASSERT_EQ(pages.depth(), 2);
  auto* settingsScreen = pages.currentWidget()->findChild<SettingsScreen*>();
  ASSERT_NE(settingsScreen, nullptr);
  EXPECT_EQ(settingsScreen->tabs()->currentIndex(), int(SettingsTab::ai));
  pages.pop();

  find<QPushButton>("empty_state_quick_start")->click();
  settle();
  EXPECT_EQ(pages.depth(), 2);
}

} // namespace
} // namespace corvane::test
