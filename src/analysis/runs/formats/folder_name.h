#pragma once

#include <QString>

namespace corvane {

// The folder's own name as the analysis screens show it: the last segment of `path`, either
// separator, trailing ones ignored; `path` itself when it has no segment ("/").
QString folderBaseName(const QString& path);

} // namespace corvane
