#pragma once

// moc cannot parse the concepts of the schema and model headers; it needs none of them.
#ifndef Q_MOC_RUN
#include "model/list_copy_ahead.h"
#include "model/map_document.h"
#include "model/recycled_list.h"
#include "storage/schema/row_records.h"
#include "storage/store/maps/node_place_table.h"
#include "storage/store/maps/table_watch.h"
#endif

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <optional>
#include <utility>
#include <vector>

namespace corvane {

class AppDatabase;

// The loaded map document per map id. A document is loaded on first request and kept until a
// write to a map's tables, an explicit invalidation or the closing of the database drops it;
// `changed` then tells the screens showing it to ask again. When the cached document was patched
// instead (see `refreshNodes`), `changed` names the nodes read again.
class MapDocumentProvider : public QObject {
  Q_OBJECT

 public:
  explicit MapDocumentProvider(AppDatabase& database, QObject* parent = nullptr);

  // The cached document, or a fresh load. While the database is closed the map reads as
  // MapDocument::empty; any other load failure is logged and thrown to the caller.
  MapDocument document(const QString& mapId);
  void invalidate(const QString& mapId);

  // For a writer that can name the rows it writes in one transaction (an edit of the map's
  // history): committed changes from now until `refreshNodes` are counted instead of dropping
  // the documents.
  void holdChanges() { held_ = true; }
  // Ends the hold. When exactly one commit came in and `nodeIds` names every row it touched, only
  // those node rows and the map row are read again into the cached document of `mapId`; after
  // more commits (someone else wrote meanwhile) or without ids the documents are dropped as after
  // any write. `changed` is emitted for the map either way, with `nodeIds` when they were patched.
  // `written` may hold what the commit wrote into some of those rows: a row whose write is only
  // its place, side, fold or hand-placed flag (and modified time) is taken as written instead of
  // read back.
  void refreshNodes(const QString& mapId, const std::optional<QSet<QString>>& nodeIds,
                    const std::optional<QHash<QString, schema::NodesCompanion>>& written = std::nullopt);

  // Reads the map row of `mapId` now for the next `refreshNodes`, which then reads no map row of its
  // own: for a writer whose refresh runs while its transaction commits, where a read would wait
  // for the commit. Nothing is kept when the read fails, nor once another commit is reported.
  void readMapRowAhead(const QString& mapId);

  // For a writer that commits to one map many times in a row (an analysis run): commits still
  // drop the map's document, but its `changed` waits for `sendHeldChange`, which the writer calls
  // at the pace it chooses. Edits through `refreshNodes` or `invalidate` are announced at once.
  void holdMap(const QString& mapId);
  // Announces the held map's commits since the last announcement; nothing when none came.
  void sendHeldChange(const QString& mapId);
  // Ends the hold, announcing a commit that was not announced yet.
  void releaseMap(const QString& mapId);

 signals:
  // `patchedNodeIds`: the only nodes that may differ from the map's last document (besides the
  // map row); none: anything may have changed.
  void changed(const QString& mapId, const std::optional<QSet<QString>>& patchedNodeIds);

 private:
  // From a commit: held maps are marked instead of announced.
  void invalidateAll(bool fromCommit = false);
  bool patchNodes(const QString& mapId, const QSet<QString>& nodeIds,
                  const QHash<QString, schema::NodesCompanion>* written);
  // Takes the folds and modified times written into rows the document holds; false, with nothing
  // changed, when a written row holds another column or is not held, or some named row was not
  // written.
  bool patchWrittenFolds(const QString& mapId, const QSet<QString>& nodeIds,
                         const QHash<QString, schema::NodesCompanion>& written);

  // What lets a patch that adds and removes no node cost what it changed instead of a copy of
  // every node: the place of each node id in the cached list, and that list's versions.
  struct PatchState {
    NodePlaceTable places;
    RecycledList<MapNode> nodes;
  };
  // The map row read ahead for `mapId`, taken once, else read now.
  std::optional<schema::DbMap> takeMapRow(const QString& mapId);
  // The patch state of the cached document of `mapId`, its places filled and its list adopted.
  PatchState& patchStateOf(const QString& mapId);
  // The first patch after a load would copy the map's whole list (no spare version exists yet) and
  // file every node's place while the user waits: both are made ahead on a worker once the UI
  // thread has been idle a moment after the load.
  void scheduleAhead(const QString& mapId);
  void startAheadIfIdle();
  void dropAhead(const QString& mapId);

  AppDatabase& database_;
  QHash<QString, MapDocument> documents_;
  QHash<QString, PatchState> patchStates_; // of the cached documents only
  TableWatch watch_;
  std::optional<std::pair<QString, std::optional<schema::DbMap>>> mapRowAhead_;
  bool held_ = false;
  int commitsWhileHeld_ = 0;
  QHash<QString, bool> heldMaps_; // map id -> a commit waits to be announced
  ListCopyAhead<MapNode, NodePlaceTable> ahead_;
  QString aheadMapId_; // the map whose list is copied ahead, or waits to be
  QTimer aheadTimer_;
  QElapsedTimer aheadWaited_;
};

} // namespace corvane
