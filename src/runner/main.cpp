#include "runner/command_line.h"
#include "runner/engine_host_window.h"
#include "runner/runner_application.h"
#include "runner/termination_signals.h"

int main(int argc, char** argv) {
  // Taken before the application object removes the toolkit's own options from argv.
  auto arguments = corvane::commandLineArgumentsUtf8(argc, argv);

  corvane::RunnerApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);

  auto project = corvane::EngineProject::fromFolder(QCoreApplication::applicationDirPath() + QStringLiteral("/data"));
  project.arguments = std::move(arguments);

  corvane::EngineHostWindow window(std::move(project));
  if (!window.create(QStringLiteral("Corvane"), QPoint(10, 10), QSize(1280, 720))) return 1;
  app.setEngine(window.engine());
  window.setQuitOnClose(true);
  // A termination request closes the window as the user would: the exit sequence runs, then 0.
  corvane::TerminationSignals termination(window);

  app.exec();
  app.setEngine(nullptr);
  return 0;
}
