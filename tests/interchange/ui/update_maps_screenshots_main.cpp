// Writes screenshots of the "Update maps" dialog with one map of every arrival (new, up to date,
// newer in the file, newer here, incomplete), light and dark, into the folder given as the first
// argument, for looking at by eye; not a test.
#include "app/ui/theme.h"
#include "interchange/ui/existing_maps_dialog.h"

#include <QApplication>
#include <QDir>
#include <QStyleFactory>

namespace corvane {
namespace {

ArrivalEntry arrival(const QString& id, const QString& title, MapArrival kind, qint64 fileShift) {
  const QDateTime stored = QDateTime(QDate(2025, 3, 5), QTime(14, 3), Qt::LocalTime).toUTC();
  ArrivalEntry entry;
  entry.readMap.document.id = id;
  entry.readMap.document.title = title;
  entry.readMap.document.modifiedAt = stored.addSecs(fileShift);
  entry.readMap.complete = kind != MapArrival::incomplete;
  entry.arrival = kind;
  if (kind != MapArrival::add) entry.storedModifiedAt = stored;
  return entry;
}

void shoot(const QString& folder, bool dark) {
  QApplication::setPalette(dark ? darkPalette() : lightPalette());
  const QList<ArrivalEntry> entries{
      arrival("a", QStringLiteral("Thesis outline"), MapArrival::add, 0),
      arrival("b", QStringLiteral("Kitchen renovation"), MapArrival::upToDate, 0),
      arrival("c", QStringLiteral("Quarterly roadmap with every goal, risk, mitigation and owner the team agreed on in "
                                  "the March planning week, kept here for the review in April and the budget round after it"),
              MapArrival::fileNewer, 86'400 * 3),
      arrival("d", QStringLiteral("<b>Reading list</b>"), MapArrival::hereNewer, -3'600),
      arrival("e", QStringLiteral("Trip to Lisbon"), MapArrival::incomplete, 600),
  };
  ExistingMapsDialog dialog(entries);
  dialog.resize(dialog.sizeHint().width(), 900);
  dialog.show();
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
  dialog.grab().save(QDir(folder).filePath(QStringLiteral("update_maps_dialog") + (dark ? "_dark.png" : "_light.png")));
}

} // namespace
} // namespace corvane

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
  QDir().mkpath(folder);
  corvane::shoot(folder, false);
  corvane::shoot(folder, true);
  return 0;
}
