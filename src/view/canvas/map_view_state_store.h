#pragma once

#include "view/canvas/saved_view.h"

#include <QString>

#include <functional>
#include <optional>

namespace corvane {

namespace sql {
class Connection;
}

// The remembered view per map and sheet.
class MapViewStateStore {
 public:
  virtual ~MapViewStateStore() = default;
  virtual std::optional<SavedView> readSavedView(const QString& mapId, const QString& sheetId) = 0;
  virtual void saveViewRow(const QString& mapId, const QString& sheetId, const SavedView& view) = 0;
  // The sheet of the map's most recently saved view.
  virtual std::optional<QString> lastViewedSheet(const QString& mapId) = 0;
};

// The store over the map_view_states table. `nowSeconds` is the clock (whole Unix seconds).
class SqlMapViewStateStore : public MapViewStateStore {
 public:
  explicit SqlMapViewStateStore(sql::Connection& db, std::function<qint64()> nowSeconds = {});

  std::optional<SavedView> readSavedView(const QString& mapId, const QString& sheetId) override;
  void saveViewRow(const QString& mapId, const QString& sheetId, const SavedView& view) override;
  std::optional<QString> lastViewedSheet(const QString& mapId) override;

 private:
  sql::Connection& db_;
  std::function<qint64()> nowSeconds_;
};

} // namespace corvane
