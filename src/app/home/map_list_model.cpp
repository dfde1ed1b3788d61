/*
 * Serves the listed maps to a view role by role, from its own copy of the rows, the sort they came
 * with and the selection. New rows reset the whole model, while a changed selection or changed
 * chips announce just the role concerned. Chips are not stored: data asks the callback for them on
 * each read, so refreshChips only has to signal.
 */
#include "app/home/map_list_model.h"

#include "app/log/time_text.h"

namespace corvane {

QString mapDateText(const schema::DbMap& map, MapSort sort, const QLocale& locale) {
  if (sort == MapSort::lastOpened && map.lastOpened) {
    return QStringLiteral("Opened ") + abbreviatedDate(map.lastOpened->toLocalTime().date(), locale);
  }
  return QStringLiteral("Changed ") + abbreviatedDate(map.modifiedAt.toLocalTime().date(), locale);
}

MapListModel::MapListModel(std::function<QStringList(const QString&)> analysisChips, QObject* parent)
    : QAbstractListModel(parent), analysisChips_(std::move(analysisChips)) {}

void MapListModel::setMaps(QList<schema::DbMap> maps, MapSort sort) {
  beginResetModel();
  maps_ = std::move(maps);
  sort_ = sort;
  endResetModel();
}

void MapListModel::setSelection(const MapSelection& selection) {
  selection_ = selection;
  // Without rows the last index would be row -1, which is no valid index, so an empty list signals
  // nothing.
  if (!maps_.isEmpty()) emit dataChanged(index(0), index(int(maps_.size()) - 1), {SelectedRole});
}

void MapListModel::refreshChips(const QString& mapId) {
  for (int row = 0; row < maps_.size(); ++row)
    if (maps_[row].id == mapId) emit dataChanged(index(row), index(row), {ChipsRole});
}

int MapListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(maps_.size()); }

QVariant MapListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= maps_.size()) return {};
  const schema::DbMap& map = maps_.at(index.row());
  switch (role) {
    case Qt::DisplayRole: return map.title;
    case IdRole: return map.id;
    case DateTextRole: return mapDateText(map, sort_);
    case FormatRole: return map.sourceFormat;
    // Outside the selection mode the value is an invalid QVariant rather than false, so a reader
    // can tell "no mode" from "not selected".
    case SelectedRole: return selection_.active() ? QVariant(selection_.contains(map.id)) : QVariant();
    case ChipsRole: return analysisChips_ ? analysisChips_(map.id) : QStringList();
    default: return {};
  }
}

} // namespace corvane
