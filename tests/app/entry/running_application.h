/*
 * Boots the whole application inside a plain widget and leaves each test at the unlocked
 * application shell. SetUp creates the engine, attaches a view to `window`, registers the plug-ins
 * and calls `beforeStart`, and only then shows the window and fills in the passphrase screen.
 * `gate` is found during that start and stays the way to the current screen, which changes from
 * the protect screen to the shell; openSettings searches from there.
 */
#pragma once

#include "app/entry/app_engine.h"
#include "app/ui/application_shell.h"
#include "app/ui/database_gate.h"
#include "settings/ui/settings_screen.h"
#include "support/screen_helpers.h"
#include "support/wait_until.h"

#include <QAction>
#include <QTabWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace corvane {

// The application as a user meets it: protected on the first start, then Settings from home.
class RunningApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    handle = createAppEngine(0, nullptr);
    engine = static_cast<AppEngine*>(handle->self);
    window.resize(1000, 760);
    ASSERT_NE(handle->createView(handle->self, &window), nullptr);
    for (const char* plugin : plugins()) {
      ASSERT_TRUE(handle->registerPlugin(handle->self, plugin));
    }
    beforeStart();
    window.show();
    // Each poll assigns `gate` again, so once the wait succeeds the member is ready for the lines
    // below; qobject_cast gives null while the root view shows another screen.
    ASSERT_TRUE(test::waitUntil([&] { return (gate = qobject_cast<DatabaseGate*>(engine->rootView()->screen())) &&
                                             gate->screen() && gate->screen()->objectName() == "protect_screen"; }));
    test::type(gate->screen(), "passphrase", kPassphrase);
    test::type(gate->screen(), "confirm_passphrase", kPassphrase);
    test::click(gate->screen(), "unlock_submit");
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<ApplicationShell*>(gate->screen()) != nullptr; }));
  }
  // gtest calls this even when an ASSERT in SetUp failed, so a half-started engine is shut down
  // too.
  void TearDown() override { handle->shutdown(handle->self); }

  // The plug-ins the runner registers; before start-up runs, `beforeStart` may put stand-ins in
  // the place of those left out.
  virtual std::vector<const char*> plugins() const { return {"window_manager", "secure_storage", "file_picker", "url_launcher"}; }
  virtual void beforeStart() {}

  // Returns null if the shell has no settings action or if no SettingsScreen exists once the
  // trigger has returned; callers must check.
  SettingsScreen* openSettings(int tab) {
    auto* settingsEntry = gate->screen()->findChild<QAction*>("btn_settings");
    if (!settingsEntry) return nullptr;
    settingsEntry->trigger();
    auto* screen = gate->screen()->findChild<SettingsScreen*>();
    if (screen) screen->tabs()->setCurrentIndex(tab);
    return screen;
  }

  const QString kPassphrase = QStringLiteral("settings in the app 12");
  CorvaneEngine* handle = nullptr;
  AppEngine* engine = nullptr;
  QWidget window;
  DatabaseGate* gate = nullptr;
};

} // namespace corvane
