#pragma once

#include "app/frame/app_dialog.h"
#include "interchange/import_arrivals.h"
#include "interchange/ui/export_services.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

class QLabel;

namespace corvane {

class SegmentedChoice;

// The maps whose file copy the user chose; a newer file starts chosen, a newer stored copy not.
class ExistingMapsDialogState {
 public:
  explicit ExistingMapsDialogState(const QList<ArrivalEntry>& entries);

  const QSet<QString>& useFile() const { return useFile_; }
  bool usesFile(const QString& mapId) const { return useFile_.contains(mapId); }
  void choose(const QString& mapId, bool useFile);

 private:
  QSet<QString> useFile_;
};

// "Here: Mar 5, 2025, 14:03 (newer)  ·  File: …" in local time; " (newer)" goes to the later copy.
// Empty for a new map or an unknown stored time.
QString arrivalDatesText(const ArrivalEntry& entry, const QLocale& locale = QLocale());
// The status under a map that offers no choice: new, up to date or incomplete; empty otherwise.
QString arrivalStatusText(MapArrival arrival);

// One map of the import: its title, both dates, and its status or the keep-mine/use-file choice.
class ExistingMapRow : public QWidget {
  Q_OBJECT
 public:
  ExistingMapRow(const ArrivalEntry& entry, bool useFile, QWidget* parent = nullptr);

 signals:
  void chosen(const QString& mapId, bool useFile);
};

// "Update maps": per stored map, keep the copy here or use the file's. Apply hands back the maps
// to replace; Cancel, Close or any other way out hands back nothing.
class ExistingMapsDialog : public AppDialog {
  Q_OBJECT
 public:
  ExistingMapsDialog(const QList<ArrivalEntry>& entries, QWidget* parent = nullptr);

  std::optional<QSet<QString>> result() const { return result_; }

 private:
  void showLossNote();

  ExistingMapsDialogState state_;
  QWidget* lossNote_ = nullptr;
  std::optional<QSet<QString>> result_;
};

// Shows the dialog over the home screen and waits; none when it was cancelled or the screen went.
QCoro::Task<std::optional<QSet<QString>>> chooseExistingMaps(InterchangeHomeContext home, QList<ArrivalEntry> entries);

} // namespace corvane
