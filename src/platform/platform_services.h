#pragma once

#include "platform/clipboard_service.h"
#include "platform/color_scheme.h"
#include "platform/file_picker.h"
#include "platform/local_file_opener.h"
#include "platform/onnx_runtime.h"
#include "platform/screen_info.h"
#include "platform/secure_storage.h"
#include "platform/url_launcher.h"
#include "platform/window_manager.h"

#include <memory>

namespace corvane {

// The desktop services the application was given at start, each present once its plug-in was
// registered. The composition root hands them to the subsystems that use them.
struct PlatformServices {
  std::unique_ptr<FilePicker> filePicker;
  std::unique_ptr<OnnxRuntime> onnxRuntime;
  std::unique_ptr<SecureStorage> secureStorage;
  std::unique_ptr<ScreenInfo> screenInfo;
  QString cipherVersion;  // set once the cipher build of SQLite was confirmed
  std::unique_ptr<UrlLauncher> urlLauncher;
  std::unique_ptr<WindowManager> windowManager;
  std::unique_ptr<ColorSchemeReader> colorScheme;
  // Needs no plug-in: the system clipboard is there once the application is.
  std::unique_ptr<ClipboardService> clipboard = std::make_unique<SystemClipboard>();
  // Needs none either: local folders open with the desktop's default handler.
  std::unique_ptr<LocalFileOpener> fileOpener = std::make_unique<DesktopFileOpener>();
};

} // namespace corvane
