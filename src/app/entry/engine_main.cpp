#include "app/entry/app_engine.h"

#include <QCoreApplication>
#include <QFileInfo>

// The library's one exported symbol. The arguments arrive as UTF-8 without the program name.
extern "C" __attribute__((visibility("default"))) CorvaneEngine* corvane_engine_main(int argc, const char* const* argv) {
  if (!QCoreApplication::instance()) return nullptr;
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromUtf8(argv[i]);
  // The library lives in the data folder beside the executable, with its assets.
  const QString dataFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/data");
  auto* engine = new corvane::AppEngine(std::move(arguments), dataFolder);
  return engine->handle();
}
