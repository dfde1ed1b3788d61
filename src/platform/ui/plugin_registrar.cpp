/*
 * Turns plug-in names into the desktop services held in PlatformServices. Each known name fills
 * its own slots, and the result tells the caller whether that worked. Registering a name again
 * replaces the earlier service and destroys it.
 */
#include "platform/ui/plugin_registrar.h"

#include "app/log/log.h"
#include "platform/keychain_secure_storage.h"
#include "platform/sqlcipher_library.h"
#include "platform/ui/qt_file_picker.h"
#include "platform/ui/widget_window_manager.h"

namespace corvane {

PluginRegistrar::PluginRegistrar(PlatformServices& services, QWidget* window, QString dataFolder)
    : services_(services), window_(window), dataFolder_(std::move(dataFolder)) {}

// Each name here needs a matching branch in registerPlugin, which otherwise returns false for it.
QStringList PluginRegistrar::pluginNames() {
  return {QStringLiteral("file_picker"),  QStringLiteral("onnx_runtime"), QStringLiteral("secure_storage"),
          QStringLiteral("screen_info"),  QStringLiteral("sqlcipher"),    QStringLiteral("url_launcher"),
          QStringLiteral("window_manager")};
}

bool PluginRegistrar::registerPlugin(const QString& name) {
  if (name == QLatin1String("file_picker")) {
    services_.filePicker = std::make_unique<QtFilePicker>(window_);
  } else if (name == QLatin1String("onnx_runtime")) {
    // Only constructs the object: the library is loaded on first use, so true here doesn't mean a
    // runtime was found.
    services_.onnxRuntime = std::make_unique<OnnxRuntime>(OnnxRuntime::defaultCandidates(dataFolder_));
  } else if (name == QLatin1String("secure_storage")) {
    services_.secureStorage = std::make_unique<KeychainSecureStorage>();
  } else if (name == QLatin1String("screen_info")) {
    services_.screenInfo = std::make_unique<GuiScreenInfo>();
  } else if (name == QLatin1String("sqlcipher")) {
    try {
      // The one branch that tests something at once. If it throws, cipherVersion keeps its
      // previous value and the failure is logged and returned as false, so no exception reaches
      // the caller.
      services_.cipherVersion = SqlCipherLibrary::cipherVersion();
    } catch (...) {
      Log::error(QStringLiteral("[db] cipher check failed"), {}, std::current_exception());
      return false;
    }
  } else if (name == QLatin1String("url_launcher")) {
    services_.urlLauncher = std::make_unique<DesktopUrlLauncher>();
  } else if (name == QLatin1String("window_manager")) {
    services_.windowManager = std::make_unique<WidgetWindowManager>(window_);
    // Has no name of its own, so the colour scheme reader exists only once window_manager is
    // registered.
    services_.colorScheme = std::make_unique<ColorSchemeReader>();
  } else {
    return false;
  }
  return true;
}

} // namespace corvane
