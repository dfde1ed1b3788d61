#pragma once

#include <functional>

namespace corvane {

class WindowManager;

// Brings the application from nothing to its first screen: the log file, the window title,
// the version and install channel in the log, then `startUi`.
void runStartup(WindowManager& windowManager, const std::function<void()>& startUi);

} // namespace corvane
