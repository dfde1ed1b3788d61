/*
 * Builds a project from its data folder and leaves the arguments empty for the caller to fill.
 */
#include "runner/engine_project.h"

#include <QDir>

namespace corvane {

EngineProject EngineProject::fromFolder(const QString& dataFolder) {
  return {dataFolder, QDir(dataFolder).filePath(QStringLiteral("app.so")), {}};
}

} // namespace corvane
