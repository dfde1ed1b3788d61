// Writes screenshots of the home screen (a dozen maps and none, light and dark) into the folder
// given as the first argument, for looking at by eye; not a test.
#include "app/home/ui/home_screen.h"
#include "app/home/ui/map_list_view.h"
#include "app/ui/theme.h"
#include "editor/actions/editor_clipboard.h"
#include "settings/map_sort_notifier.h"
#include "settings/tracked_settings.h"
#include "storage/store/app_database.h"
#include "storage/store/maps/map_list_provider.h"
#include "storage/store/session/database_instance.h"
#include "storage/store/session/session_key_slot.h"
#include "storage/store/session/settings_file.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QStyleFactory>
#include <QTemporaryDir>

namespace corvane {
namespace {

// Fills the store with twelve maps whose ages, formats and opening times differ, so the list shows
// its variants.
void addMaps(AppDatabase& store) {
  const char* titles[] = {"Thesis outline",  "Quarterly roadmap",    "Reading: Thinking in Systems", "Kitchen renovation",
                          "Trip to Lisbon",  "Team onboarding plan", "Garden layout 2027",           "Machine learning notes",
                          "Budget decision", "Conference talk",      "Book club — March",            "Product launch checklist"};
  const char* formats[] = {"native", "freeplane", "xmind"};
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  for (int i = 0; i < 12; ++i) {
    // Three days apart: map-0 changed now, map-1 259,200 seconds ago, and so on down to map-11 at
    // 33 days.
    const qint64 changed = now - i * 86'400 * 3;
    // Maps 3, 7 and 11 were never opened and get a null. The others were opened 600 seconds after
    // their change.
    const sql::SqlValue opened = i % 4 == 3 ? sql::SqlValue() : sql::SqlValue(qint64(changed + 600));
    store.execute(QStringLiteral("INSERT INTO maps (id, title, source_format, created_at, modified_at, last_opened) "
                                 "VALUES (?, ?, ?, ?, ?, ?)"),
                  {QStringLiteral("map-%1").arg(i), QString::fromUtf8(titles[i]), QString::fromLatin1(formats[i % 3]),
                   changed, changed, opened});
  }
}

// `stage` may change the shown screen and returns the widget to grab (the screen itself when null).
using Stage = std::function<QWidget*(HomeScreen&)>;

// Builds a complete home screen in a temporary folder, lets `stage` adjust it and saves a picture.
// Each call has its own database, settings and clipboard, so no shot affects the next. The locals
// are declared in the order they depend on each other: they are destroyed in reverse, so the
// screen goes first and the folder last.
void shoot(const QString& folder, const QString& name, bool withMaps, bool dark, int width = 900, Stage stage = {}) {
  // The palette belongs to the whole application, so every call sets it, before any widget is
  // created.
  QApplication::setPalette(dark ? darkPalette() : lightPalette());
  QTemporaryDir directory;
  SessionKeySlot keys;
  keys.set(MasterKey(QByteArray(32, '\x33')));
  DatabaseInstance instance(keys, [&] { return directory.path(); });
  AppDatabase store(instance);
  if (withMaps) addMaps(store);
  SettingsFile settingsFile(keys, [&] { return directory.path(); });
  TrackedSettings settings(settingsFile);
  MapSortNotifier sort(settings);
  MapListProvider mapList(store);
  EditorClipboard clipboard;
  // Gives the clipboard chip something to show in the shots with maps.
  if (withMaps) clipboard.hold({ClipboardMode::copy, "m1", "s1", "n1", QStringLiteral("Risks and mitigations")});
  HomeServices services;
  // Just one map has chips, so the picture shows rows with and without them.
  services.analysisChips = [](const QString& id) {
    return id == QLatin1String("map-0") ? QStringList{QString::fromUtf8("Analysed · structure, risks · Dec 30, 2026")}
                                        : QStringList{};
  };
  HomeScreen screen(HomeDependencies{store, mapList, sort, clipboard, services});
  screen.setWindowTitle(QStringLiteral("Corvane"));
  screen.resize(width, 700);
  screen.show();
  // Lets the screen read its library before `stage` runs, since a stage that hovers or opens row 0
  // needs the row to be there. The second round below lets the changes of the stage take effect
  // before the grab.
  for (int i = 0; i < 10; ++i) QApplication::processEvents();
  QWidget* shown = stage ? stage(screen) : nullptr;
  for (int i = 0; i < 10; ++i) QApplication::processEvents();
  (shown ? shown : &screen)->grab().save(QDir(folder).filePath(name));
}

} // namespace
} // namespace corvane

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Fusion draws the same on each platform and follows the palette, which the light and dark shots
  // depend on.
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
  // Creates missing parent folders too; saving an image does not create them.
  QDir().mkpath(folder);
  corvane::shoot(folder, QStringLiteral("home_maps_light.png"), true, false);
  corvane::shoot(folder, QStringLiteral("home_maps_dark.png"), true, true);
  corvane::shoot(folder, QStringLiteral("home_empty_light.png"), false, false);
  corvane::shoot(folder, QStringLiteral("home_empty_dark.png"), false, true);
  // 400 is below the 420 limit of the header, so this shows the compact icon buttons together with
  // two selected maps.
  corvane::shoot(folder, QStringLiteral("home_selection_compact_light.png"), true, false, 400, [](corvane::HomeScreen& screen) {
    screen.enterSelection(QStringLiteral("map-1"));
    screen.toggleSelection(QStringLiteral("map-2"));
    return static_cast<QWidget*>(nullptr);
  });
  // The menu is a popup window of its own and would be missing from a grab of the screen, so the
  // stage returns the popup.
  corvane::shoot(folder, QStringLiteral("map_options_light.png"), true, false, 900, [](corvane::HomeScreen& screen) {
    screen.listView()->hoverRow(0);
    screen.listView()->openOptionsMenu(0);
    return QApplication::activePopupWidget();
  });
  // The picker is a separate dialog window as well, found by its object name and grabbed in place
  // of the screen.
  corvane::shoot(folder, QStringLiteral("template_picker_dark.png"), false, true, 900, [](corvane::HomeScreen& screen) {
    screen.openTemplatePicker();
    return static_cast<QWidget*>(screen.findChild<QDialog*>(QStringLiteral("template_picker")));
  });
  return 0;
}
