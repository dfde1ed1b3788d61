#pragma once

#include "app/entry/app_context.h"
#include "app/entry/application_screens.h"
#include "app/entry/engine_api.h"
#include "app/ui/root_view.h"
#include "platform/platform_services.h"
#include "runtimes/app_closing.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

namespace corvane {


// The application inside the library: it owns the platform services the runner registered, the
// root view, and runs start-up once the runner has handed over the window.
class AppEngine {
 public:
  AppEngine(QStringList arguments, QString dataFolder);
  ~AppEngine();

  const QStringList& arguments() const { return arguments_; }
  PlatformServices& services() { return services_; }
  RootView* rootView() const { return rootView_; }
  // Null until start-up has run.
  AppContext* context() const { return context_.get(); }
  // The screens of the unlocked application; null until start-up has run.
  ApplicationScreens* screens() const { return screens_.get(); }

  QWidget* createView(QWidget* window);
  bool registerPlugin(const QString& name);
  void setNextFrameCallback(std::function<void()> callback);
  void scheduleFrame();

  // The C table the runner calls through.
  CorvaneEngine* handle() { return &handle_; }

 private:
  void start();
  void showGate();
  void applyAppearance();
  // The application proper, built each time the session becomes unlocked.
  QWidget* makeApplication();

  QStringList arguments_;
  QString dataFolder_;
  PlatformServices services_;
  AppClosingState closing_;
  std::unique_ptr<AppContext> context_;
  std::unique_ptr<ApplicationScreens> screens_;
  QPointer<QWidget> window_;
  QPointer<RootView> rootView_;
  CorvaneEngine handle_;
};

// The engine for the runner's arguments (UTF-8, without the program name), with the data folder
// beside the executable; null when no application object exists yet.
CorvaneEngine* createAppEngine(int argc, const char* const* argv);

} // namespace corvane
