/*
 * Puts a home screen at the bottom of a PageStack and checks where the screens it opens end up.
 * The fixture fills a ShellScreens with links, assets and a factory for the settings services,
 * hands it to the home screen's services, and then moves the screen into the stack. The first test
 * follows the normal route, where each opened page raises the stack's depth from 1 to 2 and a pop
 * brings it back. The second opens settings from a modal dialog, where the stack must stay at
 * depth 1 and a separate modal window must take the input.
 */
#include "home_screen_fixture.h"

#include "app/about/ui/document_page.h"
#include "app/frame/page_stack.h"
#include "app/home/ui/settings_in_front.h"
#include "app/home/ui/shell_screens.h"
#include "app/log/fire_and_forget.h"
#include "platform/qsettings_plain_preferences.h"
#include "settings/data_directory_setting.h"
#include "settings/text_scale_notifier.h"
#include "settings/theme_mode_notifier.h"
#include "support/wait_until.h"

#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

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
    // The factory runs when a settings page is built, not here. It reads the fixture's members
    // through this, so the fixture must outlive the pages made with it.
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
    // The stack takes over the released screen as its bottom page. The fixture's pointer is then
    // aimed at the same widget so that inherited helpers still find it, which leaves two owners
    // until the destructor releases one.
    stack = std::make_unique<PageStack>(screen.release());
    screen.reset(static_cast<HomeScreen*>(stack->widget(0)));
    stack->resize(900, 700);
    stack->show();
    settle();
    return *stack;
  }
  // The release must come first: without it the screen would be deleted once by the stack and
  // again by the base fixture's pointer.
  ~ShellScreensTest() override {
    (void)screen.release();  // the stack owns it
    stack.reset();
  }

  NoLinks links_;
  // Declaration order matters from here on: preferences takes its file path from this folder, and
  // dataDirectory takes preferences, so each must be built before its user and destroyed after it.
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
  // Going back to depth 1 lets the next action be measured from the same start, so a depth of 2
  // again means exactly one pushed page.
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

TEST_F(ShellScreensTest, SettingsOpenedFromAModalDialogStandInFrontOfItAndTakeInput) {
  PageStack& pages = showInStack();
  QDialog dialog(&pages);
  dialog.setModal(true);
  dialog.resize(400, 300);
  dialog.show();
  settle();

  bool closed = false;
  // The lambda captures nothing and takes its inputs as parameters because it is a coroutine.
  // Parameters are kept in the coroutine frame, while captures would live in the temporary lambda
  // object, which is gone once this statement ends and before the task resumes.
  fireAndForget([](QWidget* over, SettingsServicesFactory factory, bool* closed) -> QCoro::Task<> {
    QCoro::Task<> shown = openSettingsInFront(over, std::move(factory), SettingsTab::ai);
    co_await shown;
    *closed = true;
  }(&dialog, [this](QWidget* page) {
    SettingsScreenServices settingsServices;
    settingsServices.theme = &theme;
    settingsServices.textScale = &textScale;
    settingsServices.dataDirectory = &dataDirectory;
    settingsServices.preferences = &preferences;
    // The stack's way back would pop a page behind the dialog: the window brings its own.
    settingsServices.close = [this] { stack->pop(); };
    return settingsServices;
  }, &closed));
  settle();
  EXPECT_EQ(pages.depth(), 1) << "nothing is pushed behind the dialog";
  auto* front = dialog.findChild<QDialog*>("settings_in_front");
  ASSERT_NE(front, nullptr);
  EXPECT_TRUE(front->isVisible());
  // Both dialogs are modal, so being visible is not enough: the settings window must be the active
  // modal one, or the first dialog would still hold the input.
  EXPECT_EQ(QApplication::activeModalWidget(), front);
  EXPECT_EQ(front->size(), pages.window()->size()) << "it covers the application window";
  auto* settingsScreen = front->findChild<SettingsScreen*>();
  ASSERT_NE(settingsScreen, nullptr);
  EXPECT_EQ(settingsScreen->tabs()->currentIndex(), int(SettingsTab::ai));

  // A click goes through the window system, which drops input to windows a modal one blocks.
  auto* back = front->findChild<QToolButton*>("settings_back");
  ASSERT_NE(back, nullptr);
  QTest::mouseClick(back, Qt::LeftButton);
  // The flag is set only after the awaited task ends, so this waits for the whole chain from the
  // click through the closing window to the resumed coroutine.
  ASSERT_TRUE(waitUntil([&] { return closed; }));
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(pages.depth(), 1);
}

} // namespace
} // namespace corvane::test
