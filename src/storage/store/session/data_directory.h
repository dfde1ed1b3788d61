#pragma once

#include <QString>

namespace corvane {

class PlainPreferences;

// The plain preference that names the chosen data directory; absent or empty means the default.
inline constexpr char kDataDirectoryPreference[] = "data_dir";

// The data directory: the `data_dir` preference when it is set, else `defaultFolder` (the
// platform's application-support folder). The folder is created with its parents when missing;
// FileSystemException when that fails or no folder is known.
QString resolveDataDirectory(const PlainPreferences& preferences, const QString& defaultFolder);

} // namespace corvane
