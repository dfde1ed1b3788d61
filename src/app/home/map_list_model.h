#pragma once

#include "app/home/map_selection.h"
#include "settings/map_sort_notifier.h"

#ifndef Q_MOC_RUN
#include "storage/schema/row_records.h"
#endif

#include <QAbstractListModel>
#include <QLocale>

#include <functional>

namespace corvane {

// "Opened <date>" under Last opened for a map that was opened, else "Changed <date>"; the date
// in local time as year, abbreviated month and day in the locale's order.
QString mapDateText(const schema::DbMap& map, MapSort sort, const QLocale& locale = QLocale());

// The listed maps, in display order, for the list view and its delegate.
class MapListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role { IdRole = Qt::UserRole + 1, DateTextRole, FormatRole, SelectedRole, ChipsRole };

  explicit MapListModel(std::function<QStringList(const QString&)> analysisChips, QObject* parent = nullptr);

  void setMaps(QList<schema::DbMap> maps, MapSort sort);
  void setSelection(const MapSelection& selection);
  // The chips of the map `mapId` read otherwise now; its row repaints.
  void refreshChips(const QString& mapId);

  const schema::DbMap& mapAt(int row) const { return maps_.at(row); }
  const MapSelection& selection() const { return selection_; }
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  QList<schema::DbMap> maps_;
  MapSort sort_ = MapSort::lastOpened;
  MapSelection selection_;
  std::function<QStringList(const QString&)> analysisChips_;
};

} // namespace corvane
