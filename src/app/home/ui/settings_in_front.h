#pragma once

#include "app/home/ui/shell_screens.h"

#include <QCoroTask>

#include <optional>

namespace corvane {

// Shows the settings screen, open on `tab`, in a window of its own ("settings_in_front") in front
// of `over`'s window: a modal dialog keeps the page stack under it from use, so the screen cannot
// be pushed there. The window covers the application window and is modal itself; the screen's
// way back closes it, and a reopening after a save comes in front again. With `testOnOpen` the
// AI tab runs the connection test once shown. Completes once the window has closed.
QCoro::Task<> openSettingsInFront(QWidget* over, SettingsServicesFactory factory, std::optional<SettingsTab> tab,
                                  bool testOnOpen = false);

} // namespace corvane
