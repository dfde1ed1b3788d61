#pragma once

#include "editor/screen/find_in_map_controller.h"

#include <QHash>
#include <QPair>

#include <memory>

namespace corvane {

// Makes the search that serves one (map, sheet) pair.
using SemanticSearchFactory =
    std::function<std::unique_ptr<SemanticSearch>(const QString& mapId, const QString& sheetId)>;

// The find-in-map controllers keyed by (map id, sheet id): made on first use, disposed when
// released or when the registry goes.
class FindInMapControllers {
 public:
  FindInMapControllers(SemanticSearchFactory searches, SheetNodesSource nodes, EmbeddingProgressNotifier& progress);
  ~FindInMapControllers();
  FindInMapControllers(const FindInMapControllers&) = delete;
  FindInMapControllers& operator=(const FindInMapControllers&) = delete;

  FindInMapController& controller(const QString& mapId, const QString& sheetId);
  // The pair's controller when it was made, else null.
  FindInMapController* existing(const QString& mapId, const QString& sheetId) const;
  void release(const QString& mapId, const QString& sheetId);
  // Every pair of the map, for when its editor closes.
  void releaseMap(const QString& mapId);

 private:
  using Key = QPair<QString, QString>;

  SemanticSearchFactory searches_;
  SheetNodesSource nodes_;
  EmbeddingProgressNotifier& progress_;
  QHash<Key, std::shared_ptr<FindInMapController>> controllers_;
};

} // namespace corvane
