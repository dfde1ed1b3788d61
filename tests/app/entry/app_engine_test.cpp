#include "app/entry/app_engine.h"
#include "app/ui/application_shell.h"
#include "app/ui/database_gate.h"
#include "runner/command_line.h"
#include "support/screen_helpers.h"
#include "support/wait_until.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <vector>

namespace corvane {
namespace {

TEST(AppEngineTest, ArgumentsReachTheEntryUnchangedAsUtf8) {
  const char* processArgv[] = {"corvane", "Zürich – 東京 🗺", "\xff", "plain"};
  const QList<QByteArray> utf8 = commandLineArgumentsUtf8(4, processArgv);
  std::vector<const char*> argv;
  for (const auto& argument : utf8) argv.push_back(argument.constData());

  CorvaneEngine* handle = createAppEngine(int(argv.size()), argv.data());
  ASSERT_NE(handle, nullptr);
  auto* engine = static_cast<AppEngine*>(handle->self);
  EXPECT_EQ(engine->arguments(), (QStringList{QString::fromUtf8("Zürich – 東京 🗺"), QString(), "plain"}));
  handle->shutdown(handle->self);
}

TEST(AppEngineTest, UnknownPluginIsRefused) {
  CorvaneEngine* handle = createAppEngine(0, nullptr);
  QWidget window;
  ASSERT_NE(handle->createView(handle->self, &window), nullptr);
  EXPECT_FALSE(handle->registerPlugin(handle->self, "no_such_plugin"));
  EXPECT_TRUE(handle->registerPlugin(handle->self, "url_launcher"));
  EXPECT_TRUE(handle->registerPlugin(handle->self, "sqlcipher"));
  auto* engine = static_cast<AppEngine*>(handle->self);
  EXPECT_NE(engine->services().urlLauncher, nullptr);
  EXPECT_FALSE(engine->services().cipherVersion.isEmpty());
  handle->shutdown(handle->self);
}

TEST(AppEngineTest, TheFirstStartAsksForProtectionAndTheApplicationFollows) {
  CorvaneEngine* handle = createAppEngine(0, nullptr);
  auto* engine = static_cast<AppEngine*>(handle->self);
  QWidget window;
  window.resize(1000, 760);
  ASSERT_NE(handle->createView(handle->self, &window), nullptr);
  for (const char* plugin : {"window_manager", "secure_storage", "file_picker"}) EXPECT_TRUE(handle->registerPlugin(handle->self, plugin));
  window.show();
  DatabaseGate* gate = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (gate = qobject_cast<DatabaseGate*>(engine->rootView()->screen())) && gate->screen() &&
                                          gate->screen()->objectName() == "protect_screen"; }));
  EXPECT_EQ(engine->context()->session.state().status, EncryptionPhase::needsSetup);

  const QString passphrase = QStringLiteral("the first start 12");
  test::type(gate->screen(), "passphrase", passphrase);
  test::type(gate->screen(), "confirm_passphrase", passphrase);
  test::click(gate->screen(), "unlock_submit");
  ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<ApplicationShell*>(gate->screen()) != nullptr; }));
  EXPECT_NE(gate->screen()->findChild<QLabel*>("home_not_available"), nullptr);
  handle->shutdown(handle->self);
}

} // namespace
} // namespace corvane
