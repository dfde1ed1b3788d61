#pragma once

#include "app/home/ui/home_services.h"
#include "settings/ui/settings_screen.h"

#include <QCoroTask>

#include <functional>
#include <optional>

namespace corvane {

class InstallerLauncher;
class UpdateChecker;
class UrlLauncher;

using SettingsServicesFactory = std::function<SettingsScreenServices(QWidget* page)>;

// The screens of the application shell that the home screen leads to and that exist already:
// the quick-start page, the settings screen and the automatic update check.
struct ShellScreens {
  QString assetsFolder;
  UrlLauncher* links = nullptr;
  UpdateChecker* checker = nullptr;
  InstallerLauncher* launcher = nullptr;
  // What the settings screen needs, given the page that will hold it (its `close` leaves it).
  SettingsServicesFactory settingsServices;
};

// Pushes the settings screen, open on `tab`, onto the page stack that holds `from`; with
// `testOnOpen` it opens on the AI tab and runs the connection test once shown. Completes once
// the screen has closed.
QCoro::Task<> openSettingsScreen(QWidget* from, SettingsServicesFactory factory, std::optional<SettingsTab> tab,
                                 bool testOnOpen = false);

// Fills the quick-start, settings and update-check entries of `services` with those screens;
// an entry whose services are not given stays empty (not available).
void useShellScreens(HomeServices& services, ShellScreens screens);

} // namespace corvane
