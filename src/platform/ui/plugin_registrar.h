#pragma once

#include "platform/platform_services.h"

#include <QString>
#include <QStringList>
#include <QWidget>

namespace corvane {

// Creates the desktop service behind each plug-in name the runner registers, in its order:
// "file_picker", "onnx_runtime", "secure_storage", "screen_info", "sqlcipher", "url_launcher",
// "window_manager".
class PluginRegistrar {
 public:
  PluginRegistrar(PlatformServices& services, QWidget* window, QString dataFolder);

  // False for an unknown name or a service that cannot work here (SQLite without its cipher).
  bool registerPlugin(const QString& name);

  static QStringList pluginNames();

 private:
  PlatformServices& services_;
  QWidget* window_;
  QString dataFolder_;
};

} // namespace corvane
