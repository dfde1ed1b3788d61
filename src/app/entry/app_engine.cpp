#include "app/entry/app_engine.h"

#include "app/log/log.h"
#include "app/startup/error_hooks.h"
#include "app/startup/startup.h"
#include "app/ui/application_shell.h"
#include "app/ui/root_view.h"
#include "platform/ui/plugin_registrar.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace corvane {

namespace {

AppEngine* engineOf(void* self) { return static_cast<AppEngine*>(self); }

CorvaneEngine makeHandle(AppEngine* engine) {
  CorvaneEngine handle{};
  handle.self = engine;
  handle.createView = [](void* self, QWidget* window) { return engineOf(self)->createView(window); };
  handle.registerPlugin = [](void* self, const char* name) { return engineOf(self)->registerPlugin(QString::fromUtf8(name)); };
  handle.setNextFrameCallback = [](void* self, void (*callback)(void*), void* context) {
    engineOf(self)->setNextFrameCallback([callback, context] { callback(context); });
  };
  handle.scheduleFrame = [](void* self) { engineOf(self)->scheduleFrame(); };
  handle.reportEventError = [](void*, const std::exception_ptr* error, const char* whileDoing) {
    reportFrameworkError(*error, QString::fromUtf8(whileDoing));
  };
  handle.shutdown = [](void* self) { delete engineOf(self); };
  return handle;
}

} // namespace

AppEngine::AppEngine(QStringList arguments, QString dataFolder)
    : arguments_(std::move(arguments)), dataFolder_(std::move(dataFolder)), handle_(makeHandle(this)) {}

AppEngine::~AppEngine() { Log::flush(); }

QWidget* AppEngine::createView(QWidget* window) {
  if (!window) return nullptr;
  window_ = window;
  rootView_ = new RootView(window);
  // Start-up needs the plug-ins, which the runner registers once the view exists.
  QTimer::singleShot(0, rootView_, [this] { start(); });
  return rootView_;
}

bool AppEngine::registerPlugin(const QString& name) {
  if (!window_) return false;
  PluginRegistrar registrar(services_, window_, dataFolder_);
  const bool registered = registrar.registerPlugin(name);
  if (!registered) Log::warn(QStringLiteral("[app] plug-in not registered"), {IdLogField(QStringLiteral("name"), name)});
  return registered;
}

void AppEngine::setNextFrameCallback(std::function<void()> callback) {
  if (rootView_) rootView_->setFirstFrameCallback(std::move(callback));
}

void AppEngine::scheduleFrame() {
  if (rootView_) rootView_->scheduleFirstFrame();
}

void AppEngine::start() {
  if (!services_.windowManager) {
    Log::error(QStringLiteral("[app] started without a window manager"));
    return;
  }
  runStartup(*services_.windowManager, [this] {
    if (!rootView_) return;
    const auto scheme = services_.colorScheme ? services_.colorScheme->current() : ColorScheme::light;
    rootView_->applyAppearance(ThemeMode::system, scheme, 1.0);
    auto* home = new QLabel(QStringLiteral("The map library is not available yet."));
    home->setObjectName(QStringLiteral("home_not_available"));
    home->setAlignment(Qt::AlignCenter);
    rootView_->setScreen(new ApplicationShell(*services_.windowManager, closing_, exitUnloader_, home));
  });
}

CorvaneEngine* createAppEngine(int argc, const char* const* argv) {
  if (!QCoreApplication::instance()) return nullptr;
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromUtf8(argv[i]);
  // The library lives in the data folder beside the executable, with its assets.
  const QString dataFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/data");
  return (new AppEngine(std::move(arguments), dataFolder))->handle();
}

} // namespace corvane
