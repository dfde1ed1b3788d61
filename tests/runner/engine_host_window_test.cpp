/*
 * Opens host windows on a test project and checks when they appear, what happens without an
 * application library, and how an exception from an event handler is logged. The program has its
 * own main, which builds the one RunnerApplication the tests share. The tests never start the
 * event loop; they handle events by pumping them in waitFor, so a test creates or posts first and
 * then waits.
 */
#include "app/log/errors.h"
#include "runner/engine_host_window.h"
#include "runner/runner_application.h"
#include "support/test_environment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvane {
namespace {

EngineProject builtProject(QList<QByteArray> arguments = {}) {
  auto project = EngineProject::fromFolder(QStringLiteral(CORVANE_TEST_DATA_DIR));
  project.arguments = std::move(arguments);
  return project;
}

// Handles events until the condition holds or the time is up. The condition is asked once more at
// the end, so it must be free of side effects.
bool waitFor(const std::function<bool()>& condition, int ms = 10000) {
  QElapsedTimer timer;
  timer.start();
  while (!condition() && timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return condition();
}

// Empty when there is no log or it cannot be opened. The names are sorted in reverse, so the first
// is the newest as long as names sort by time.
QString newestLogText() {
  const QString logs = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Corvane/Corvane/logs";
  const QStringList files = QDir(logs).entryList({"app-*.log"}, QDir::Files, QDir::Name | QDir::Reversed);
  if (files.isEmpty()) return {};
  QFile file(QDir(logs).filePath(files.first()));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

TEST(EngineHostWindowTest, MissingApplicationLibraryFailsCreation) {
  QTemporaryDir empty;
  EngineHostWindow window(EngineProject::fromFolder(empty.path()));
  EXPECT_FALSE(window.create("Corvane", {10, 10}, {1280, 720}));
  EXPECT_FALSE(window.isVisible());
}

TEST(EngineHostWindowTest, ShownOnlyAfterTheRootViewPaintedItsFirstFrame) {
  EngineHostWindow window(builtProject());
  ASSERT_TRUE(window.create("Corvane", {10, 10}, {1280, 720}));
  EXPECT_FALSE(window.isVisible());
  auto* root = window.findChild<QWidget*>("root_view");
  ASSERT_NE(root, nullptr);
  ASSERT_TRUE(waitFor([&] { return window.isVisible(); }));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Corvane " CORVANE_TEST_VERSION));
  EXPECT_EQ(window.geometry(), QRect(10, 10, 1280, 720));
  EXPECT_EQ(root->size(), window.size());
}

// Counts before it throws, so the first event, which fails, is counted too.
class Thrower : public QObject {
 public:
  int delivered = 0;
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) {
      ++delivered;
      if (delivered == 1) throw StateError(QStringLiteral("broken handler"));
      return true;
    }
    return QObject::event(e);
  }
};

TEST(EngineHostWindowTest, ExceptionInAnEventHandlerIsLoggedAndTheLoopGoesOn) {
  // The cast holds because main creates the application as a RunnerApplication.
  auto* app = static_cast<RunnerApplication*>(QCoreApplication::instance());
  EngineHostWindow window(builtProject());
  ASSERT_TRUE(window.create("Corvane", {10, 10}, {1280, 720}));
  app->setEngine(window.engine());
  ASSERT_TRUE(waitFor([&] { return window.isVisible(); }));

  Thrower thrower;
  QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
  QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
  ASSERT_TRUE(waitFor([&] { return thrower.delivered == 2; }));
  // Detached while the window that supplied the engine still exists.
  app->setEngine(nullptr);

  const QStringList lines = newestLogText().split('\n');
  const auto at = std::find_if(lines.begin(), lines.end(),
                               [](const QString& l) { return l.contains("[ui] framework error reported"); });
  ASSERT_NE(at, lines.end()) << newestLogText().toStdString();
  EXPECT_TRUE(at->contains(" E [ui] framework error reported while=<text:")) << at->toStdString();
  // The log gives the length of the message, not its text.
  EXPECT_TRUE(at->endsWith("err=StateError (<message withheld: 26c>)")) << at->toStdString();
  ASSERT_NE(at + 1, lines.end());
  EXPECT_TRUE((at + 1)->contains(" E     #0 ")) << (at + 1)->toStdString();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const QString& l) { return l.contains("framework error"); }), 1);
}

} // namespace
} // namespace corvane

int main(int argc, char** argv) {
  corvane::test::isolateUserFolders();
  // Qt picks the platform plugin when the application is constructed, so this must come first; a
  // value set from outside wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  corvane::RunnerApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
