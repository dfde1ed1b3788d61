#include "app/entry/app_engine.h"

#include "app/log/log.h"
#include "app/startup/error_hooks.h"
#include "app/startup/startup.h"
#include "app/ui/database_gate.h"
#include "app/log/fire_and_forget.h"
#include "platform/process_exit.h"
#include "platform/standard_folders.h"
#include "app/ui/root_view.h"
#include "platform/ui/plugin_registrar.h"

#include <QCoreApplication>
#include <QLocale>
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

AppEngine::~AppEngine() {
  // The screens hold the session: they go first.
  delete rootView_.data();
  // A request the screens cancelled frees itself in the event loop, which has ended; a key
  // derivation or re-key still on a worker must finish before the services it uses go.
  finishLeftoverWork();
  Log::flush();
}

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
  runStartup(*services_.windowManager, [this] { showGate(); });
}

void AppEngine::showGate() {
  if (!rootView_) return;
  if (!services_.secureStorage) {
    Log::error(QStringLiteral("[app] started without the secure credential store"));
    return;
  }
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  // Without its plug-in the application still runs; semantic search then finds no runtime.
  if (!services_.onnxRuntime)
    services_.onnxRuntime = std::make_unique<OnnxRuntime>(QStringList{}, OnnxRuntime::Search::candidatesOnly);
  context_ = std::make_unique<AppContext>(*services_.secureStorage, applicationSupportFolder(), *services_.onnxRuntime,
                                          dataFolder_);
  screens_ = std::make_unique<ApplicationScreens>(*context_, services_, dataFolder_ + QStringLiteral("/assets"));
  QObject::connect(&context_->themeMode, &ThemeModeNotifier::changed, rootView_, [this] { applyAppearance(); });
  QObject::connect(&context_->textScale, &TextScaleNotifier::changed, rootView_, [this] { applyAppearance(); });
  if (services_.colorScheme)
    QObject::connect(services_.colorScheme.get(), &ColorSchemeReader::changed, rootView_, [this] { applyAppearance(); });
  applyAppearance();
  rootView_->setScreen(new DatabaseGate(context_->session, services_.filePicker.get(), [this] { return makeApplication(); }));
  context_->session.start();
}

void AppEngine::applyAppearance() {
  if (!rootView_ || !context_) return;
  const auto scheme = services_.colorScheme ? services_.colorScheme->current() : ColorScheme::light;
  // Qt already applies the desktop's own scaling to the fonts it reports, so the system's
  // factor here is 1.
  rootView_->applyAppearance(context_->themeMode.value(), scheme, effectiveTextScale(1.0, context_->textScale.value()));
}

QWidget* AppEngine::makeApplication() {
  // The stored theme and text scale become readable once the settings file is unlocked.
  fireAndForget(context_->themeMode.load());
  fireAndForget(context_->textScale.load());
  fireAndForget(context_->mapSort.load());
  context_->articleData.loadAtUnlock();
  context_->buildAiSettings();
  return screens_->makeApplication(closing_, context_->exitUnloader);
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
