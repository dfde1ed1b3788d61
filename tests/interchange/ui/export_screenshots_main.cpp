// Writes screenshots of the export dialogs (one sheet, backup, replace question; light and dark)
// into the folder given as the first argument, for looking at by eye; not a test.
#include "app/ui/theme.h"
#include "interchange/ui/backup_export.h"
#include "interchange/ui/export_map_dialog.h"
#include "interchange/ui/replace_files_dialog.h"
#include "storage/store/app_database.h"
#include "storage/store/session/database_instance.h"
#include "storage/store/session/session_key_slot.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoroTask>
#include <QDir>
#include <QStyleFactory>
#include <QTemporaryDir>

namespace corvane {
namespace {

MapDocument twoSheetMap() {
  MapDocument document;
  document.id = "m1";
  document.title = QString::fromUtf8("Quarterly roadmap");
  document.createdAt = document.modifiedAt = QDateTime::currentDateTimeUtc();
  const QStringList titles{QStringLiteral("Goals"), QStringLiteral("Risks and mitigations")};
  // Gives sheets "s1" and "s2" with roots "s1-r" and "s2-r"; each root carries its sheet's title.
  for (int i = 0; i < titles.size(); ++i) {
    const QString sheet = QStringLiteral("s%1").arg(i + 1);
    document.sheets.append({sheet, "m1", titles[i], sheet + "-r", i});
    MapNode root;
    root.id = sheet + "-r";
    root.mapId = "m1";
    root.sheetId = sheet;
    root.text = titles[i];
    root.createdAt = root.modifiedAt = document.createdAt;
    document.nodes.append(root);
  }
  return document;
}

// Handling one event can post another, as a layout change leads to a repaint, so a single pass
// might not be enough.
void settle() {
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
}

// Pending events are handled first, or the picture could show an unfinished layout. The ending of
// the name, .png, selects the image format.
void save(QWidget* widget, const QString& folder, const QString& name) {
  settle();
  widget->grab().save(QDir(folder).filePath(name));
}

void shoot(const QString& folder, bool dark) {
  // The palette is set before the dialogs are built, so they take their colours from it.
  QApplication::setPalette(dark ? darkPalette() : lightPalette());
  const QString scheme = dark ? QStringLiteral("_dark.png") : QStringLiteral("_light.png");
  // Declared first and so destroyed last: the store and its database are gone before the folder is
  // removed.
  QTemporaryDir directory;
  SessionKeySlot keys;
  keys.set(MasterKey(QByteArray(32, '\x33')));
  DatabaseInstance instance(keys, [&] { return directory.path(); });
  AppDatabase store(instance);
  store.insertMapDocument(twoSheetMap());

  ExportServices services;
  services.database = &store;
  auto* exportDialog = new ExportMapDialog(services, "m1", QStringLiteral("Quarterly roadmap"));
  exportDialog->show();
  // Blocks until the map is loaded. The box stays disabled before that, and the click below would
  // do nothing.
  QCoro::waitFor(exportDialog->load());
  exportDialog->findChild<QCheckBox*>(QStringLiteral("export_understood"))->click();
  save(exportDialog, folder, QStringLiteral("export_map_dialog") + scheme);
  // The dialog has no parent to delete it, and it must go before the store it was given.
  delete exportDialog;

  BackupExportDialog backup(3);
  backup.show();
  save(&backup, folder, QStringLiteral("backup_export_dialog") + scheme);

  // The folder and file names are sample text for the question.
  ReplaceFilesDialog replace(QStringLiteral("/home/ana/Backups"),
                             {QStringLiteral("Quarterly roadmap - Goals.mm"), QStringLiteral("Thesis outline.mm")});
  replace.show();
  save(&replace, folder, QStringLiteral("backup_replace_dialog") + scheme);
}

} // namespace
} // namespace corvane

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Fusion draws from the palette on every platform, while native styles may ignore parts of it.
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
  // Saving a picture does not create folders, so the target is made first, parents included.
  QDir().mkpath(folder);
  corvane::shoot(folder, false);
  corvane::shoot(folder, true);
  return 0;
}
