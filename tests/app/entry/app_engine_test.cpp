#include "app/entry/app_engine.h"
#include "runner/command_line.h"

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

} // namespace
} // namespace corvane
