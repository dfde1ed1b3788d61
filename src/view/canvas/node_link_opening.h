#pragma once

#include <QString>

#include <optional>

namespace corvane {

class UrlLauncher;

// Opens a node's link outside the application. Returns the message to show the user when it
// was not opened, none when it was.
std::optional<QString> openNodeLink(const QString& link, UrlLauncher& launcher);

} // namespace corvane
