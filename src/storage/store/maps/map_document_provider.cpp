#include "storage/store/maps/map_document_provider.h"

#include "app/log/error_kind.h"
#include "app/log/log.h"
#include "model/map_document_rows.h"
#include "model/release_off_thread.h"
#include "storage/schema/table_object.h"
#include "storage/store/app_database.h"
#include "storage/store/id_chunks.h"
#include "storage/store/maps/record_rows.h"
#include "storage/store/maps/row_columns.h"
#include "storage/store/session/database_instance.h"

#include <algorithm>
#include <utility>
#include <variant>
#include <vector>

namespace corvane {

namespace {

// The tables a map document is read from.
const QSet<QString> kDocumentTables{QStringLiteral("maps"),         QStringLiteral("sheets"),
                                    QStringLiteral("nodes"),        QStringLiteral("edges"),
                                    QStringLiteral("named_styles"), QStringLiteral("boundaries")};

// How long the UI thread must have been free after a load before the map's list is copied ahead: a
// copy made at once would contend for memory with the opening's own build and first frame.
constexpr int kAheadAfterMs = 300;

// Each node's place in `nodes`.
NodePlaceTable placesOf(const QList<MapNode>& nodes) {
  NodePlaceTable places;
  places.reserve(nodes.size());
  for (qsizetype i = 0; i < nodes.size(); ++i) places.insert(nodes.at(i).id, i);
  return places;
}

// What a patched document takes from its map row.
void finishPatch(MapDocument& document, const schema::DbMap& mapRow) {
  document.title = mapRow.title;
  document.modifiedAt = mapRow.modifiedAt;
  document.lastOpened = mapRow.lastOpened;
}

// Whether a write touched only columns a node holds as they were written (its place, side, fold,
// hand-placed flag and modified time), with `modifiedAt` as a load reads the one it wrote: the
// rows a realign moved need no reading back. False for any other column.
bool takenAsWritten(const schema::NodesCompanion& row, schema::LocalTimes& times, std::optional<QDateTime>& modifiedAt) {
  // Counted field by field rather than listed by column name: a realign writes thousands of rows.
  const int present = std::apply([&](auto... field) { return (int((row.*field).present()) + ...); },
                                 schema::NodesCompanion::members());
  const int taken = int(row.positionX.present()) + int(row.positionY.present()) + int(row.positionSide.present()) +
                    int(row.positionManual.present()) + int(row.collapsed.present()) + int(row.modifiedAt.present());
  if (present == 0 || taken != present) return false;
  // The time goes through its stored form and the loader's own conversion, so the node ends as
  // a load would read it.
  if (row.modifiedAt.present()) {
    modifiedAt = schema::readStored<QDateTime>(schema::toSqlValue(schema::FieldValue(row.modifiedAt.value())),
                                               QStringLiteral("modified_at"), times);
    if (!modifiedAt) return false;
  }
  return true;
}

// A row taken as written: where its node stands in the document and what the write put in.
struct TakenRow {
  qsizetype place;
  const schema::NodesCompanion* row;
  std::optional<QDateTime> modifiedAt;

  void applyTo(MapNode& node) const {
    if (row->positionX.present()) node.positionX = row->positionX.value();
    if (row->positionY.present()) node.positionY = row->positionY.value();
    if (row->positionSide.present()) node.positionSide = enumFromName(row->positionSide.value(), PositionSide::bottomOrRight);
    if (row->positionManual.present()) node.positionManual = row->positionManual.value();
    if (row->collapsed.present()) node.collapsed = row->collapsed.value();
    if (modifiedAt) node.modifiedAt = *modifiedAt;
  }
};

} // namespace

MapDocumentProvider::MapDocumentProvider(AppDatabase& database, QObject* parent)
    : QObject(parent), database_(database), watch_(database, kDocumentTables, this, [this] {
        // A row read ahead of a refresh is of the commit before this one.
        mapRowAhead_.reset();
        if (held_)
          ++commitsWhileHeld_;
        else
          invalidateAll(true);
      }),
      ahead_(placesOf) {
  aheadTimer_.setSingleShot(true);
  aheadTimer_.setInterval(kAheadAfterMs);
  connect(&aheadTimer_, &QTimer::timeout, this, &MapDocumentProvider::startAheadIfIdle);
}

MapDocument MapDocumentProvider::document(const QString& mapId) {
  if (const auto cached = documents_.constFind(mapId); cached != documents_.constEnd()) return *cached;
  try {
    MapDocument loaded = database_.loadMapDocument(mapId);
    watch_.watchOpenConnection();
    documents_.insert(mapId, loaded);
    patchStates_.remove(mapId);
    scheduleAhead(mapId);
    return loaded;
  } catch (const DatabaseClosedError&) {
    Log::warn(QStringLiteral("[map] requested after the database closed"), {IdLogField(QStringLiteral("map"), mapId)});
    // Kept until the database opens again, which tells the screen to ask once more.
    documents_.insert(mapId, MapDocument::empty(mapId));
    return MapDocument::empty(mapId);
  } catch (...) {
    const auto error = std::current_exception();
    Log::error(QStringLiteral("[map] loading failed"), {IdLogField(QStringLiteral("map"), mapId)}, error,
               describeError(error).stackTrace);
    throw;
  }
}

void MapDocumentProvider::invalidate(const QString& mapId) {
  // Freeing a large map's nodes takes tens of milliseconds that the reload asked for next need
  // not wait for.
  releaseOffThread(std::pair(documents_.take(mapId), patchStates_.take(mapId)));
  dropAhead(mapId);
  emit changed(mapId, std::nullopt);
}

void MapDocumentProvider::readMapRowAhead(const QString& mapId) {
  mapRowAhead_.reset();
  try {
    mapRowAhead_.emplace(mapId, database_.getMapRow(mapId));
  } catch (...) {
    Log::warn(QStringLiteral("[map] reading the map row ahead failed"),
              {IdLogField(QStringLiteral("map"), mapId), ErrorLogField(QStringLiteral("err"), std::current_exception())});
  }
}

std::optional<schema::DbMap> MapDocumentProvider::takeMapRow(const QString& mapId) {
  if (mapRowAhead_ && mapRowAhead_->first == mapId) return std::exchange(mapRowAhead_, std::nullopt)->second;
  return database_.getMapRow(mapId);
}

void MapDocumentProvider::refreshNodes(const QString& mapId, const std::optional<QSet<QString>>& nodeIds,
                                       const std::optional<QHash<QString, schema::NodesCompanion>>& written) {
  // A row read ahead stands for this refresh only.
  struct DropAhead {
    std::optional<std::pair<QString, std::optional<schema::DbMap>>>& ahead;
    ~DropAhead() { ahead.reset(); }
  } dropAhead{mapRowAhead_};
  const int commits = commitsWhileHeld_;
  held_ = false;
  commitsWhileHeld_ = 0;
  if (commits == 0) {
    invalidate(mapId);
    return;
  }
  if (commits == 1 && nodeIds && documents_.contains(mapId) &&
      ((written && patchWrittenFolds(mapId, *nodeIds, *written)) ||
       patchNodes(mapId, *nodeIds, written ? &*written : nullptr))) {
    emit this->changed(mapId, nodeIds);
    return;
  }
  invalidateAll();
}

// Reads the named rows back into the cached document, apart from those `written` holds as they
// were written; false when that cannot stand for a reload. A row the document does not hold yet
// goes where the loader puts it: the loader orders the map's nodes by origin id, so its place is
// the count of the map's nodes before it.
bool MapDocumentProvider::patchNodes(const QString& mapId, const QSet<QString>& nodeIds,
                                     const QHash<QString, schema::NodesCompanion>* written) {
  try {
    const std::optional<schema::DbMap> mapRow = takeMapRow(mapId);
    if (!mapRow) return false;
    MapDocument& document = documents_[mapId];
    PatchState& state = patchStateOf(mapId);
    // The rows taken as written: they stand in the document already, so none is added or gone,
    // and each is changed where it stands in the patched list instead of copied to be handed in.
    std::vector<TakenRow> taken;
    QStringList ids; // the rows read back
    ids.reserve(nodeIds.size());
    schema::LocalTimes times;
    for (const QString& id : nodeIds) {
      const auto row = written ? written->constFind(id) : QHash<QString, schema::NodesCompanion>::const_iterator();
      const std::optional<qsizetype> place = state.places.place(id);
      std::optional<QDateTime> modifiedAt;
      if (written && row != written->cend() && place && takenAsWritten(*row, times, modifiedAt)) {
        taken.push_back({*place, &*row, std::move(modifiedAt)});
        continue;
      }
      ids.append(id);
    }
    const auto applyTaken = [&taken](size_t k, MapNode& node) { taken[k].applyTo(node); };
    QHash<QString, MapNode> reread;
    QHash<QString, QString> originIds;
    reread.reserve(ids.size());
    originIds.reserve(ids.size());
    // Rows mostly share a handful of style texts, each decoded once, as the loader does.
    QHash<QString, NodeStyle> styles;
    const SheetIdSharing sheetIds(document.sheets);
    for (const QStringList& chunk : store::idChunks(ids)) {
      // Read as the loader reads, each row straight into its record, and found by its key: the
      // unary plus keeps the planner from walking the map's whole origin index instead.
      store::forEachRecord<schema::DbNode>(
          database_.connection(),
          QStringLiteral("SELECT ") + store::documentNodeColumns() + QStringLiteral(" FROM nodes WHERE +map_id = ? AND id IN (") + store::placeholders(chunk.size()) + QLatin1Char(')'),
          sql::SqlArgs{mapId} + sql::SqlArgs(chunk.begin(), chunk.end()), [&](schema::DbNode&& record) {
            const std::optional<QString> originId = record.originId;
            MapNode node = MapNode::fromRow(std::move(record), &styles);
            sheetIds.share(node);
            if (originId) originIds.insert(node.id, *originId);
            reread.insert(node.id, std::move(node));
          });
    }
    QSet<QString> added;
    for (auto row = reread.cbegin(); row != reread.cend(); ++row)
      if (!state.places.contains(row.key())) added.insert(row.key());
    const bool anyGone = std::any_of(ids.cbegin(), ids.cend(), [&](const QString& id) {
      return !reread.contains(id) && state.places.contains(id);
    });
    if (added.isEmpty() && !anyGone) {
      std::vector<std::pair<qsizetype, MapNode>> entries;
      entries.reserve(size_t(reread.size()));
      for (auto row = reread.begin(); row != reread.end(); ++row)
        entries.emplace_back(*state.places.place(row.key()), std::move(row.value()));
      std::vector<qsizetype> changed;
      changed.reserve(taken.size());
      for (const TakenRow& row : taken) changed.push_back(row.place);
      state.nodes.patch({}, {}, std::move(entries), std::move(changed), applyTaken);
      document.nodes = state.nodes.list();
      finishPatch(document, *mapRow);
      return true;
    }
    // Each added row with the place the loader gives it, in the order of those places.
    std::vector<std::pair<qint64, QString>> places;
    for (const QString& id : added) {
      const auto originId = originIds.constFind(id);
      if (originId == originIds.cend()) return false;
      const auto counted = database_.selectRows(
          QStringLiteral("SELECT (SELECT count(*) FROM nodes WHERE map_id = ?1 AND origin_id IS NULL) + "
                         "(SELECT count(*) FROM nodes WHERE map_id = ?1 AND origin_id < ?2) AS place"),
          {mapId, *originId});
      if (counted.size() != 1 || !std::holds_alternative<qint64>(counted.first().value(QStringLiteral("place"))))
        return false;
      places.emplace_back(std::get<qint64>(counted.first().value(QStringLiteral("place"))), id);
    }
    std::sort(places.begin(), places.end());
    std::vector<qsizetype> removed;
    QStringList gone;
    for (const QString& id : ids) {
      if (reread.contains(id)) continue;
      if (const std::optional<qsizetype> at = state.places.place(id)) {
        removed.push_back(*at);
        gone.append(id);
      }
    }
    std::sort(removed.begin(), removed.end());
    const qsizetype size = document.nodes.size() - qsizetype(removed.size()) + qsizetype(places.size());
    // A place beyond the end means the store holds rows the document does not: load it afresh.
    NodePlaceTable::Reshape reshape{removed, {}}; // per added row, the kept rows before it
    for (size_t k = 0; k < places.size(); ++k) {
      if (places[k].first >= size || (k > 0 && places[k].first == places[k - 1].first)) return false;
      reshape.keptBefore.push_back(qsizetype(places[k].first) - qsizetype(k));
    }
    // Where a kept row lands: after the kept rows before it and the added rows before those.
    const auto shifted = [&](qsizetype at) { return reshape.placeAfter(at); };
    std::vector<std::pair<qsizetype, MapNode>> inserted;
    std::vector<std::pair<qsizetype, MapNode>> replaced;
    inserted.reserve(places.size());
    replaced.reserve(size_t(reread.size()));
    for (const auto& [place, id] : places) inserted.emplace_back(qsizetype(place), reread.take(id));
    for (auto row = reread.begin(); row != reread.end(); ++row)
      replaced.emplace_back(shifted(*state.places.place(row.key())), std::move(row.value()));
    for (const QString& id : gone) state.places.remove(id);
    state.places.reshape(reshape);
    for (const auto& [place, id] : places) state.places.insert(id, qsizetype(place));
    std::vector<qsizetype> changed;
    changed.reserve(taken.size());
    for (const TakenRow& row : taken) changed.push_back(shifted(row.place));
    state.nodes.patch(std::move(removed), std::move(inserted), std::move(replaced), std::move(changed), applyTaken);
    document.nodes = state.nodes.list();
    if (anyGone) {
      // A node gone takes its relations and boundary memberships with it: the sheets, relations
      // and boundaries are read again as the loader reads them (they are few beside the nodes).
      MapDocumentRows rows{.map = *mapRow};
      rows.sheets = database_.getSheets(mapId);
      for (const auto& sheet : rows.sheets) {
        rows.edges += store::queryRecords<schema::DbEdge>(
            database_.connection(), QStringLiteral("SELECT * FROM edges WHERE sheet_id = ?"), {sheet.id});
        rows.boundaries += store::queryRecords<schema::DbBoundary>(
            database_.connection(), QStringLiteral("SELECT * FROM boundaries WHERE sheet_id = ?"), {sheet.id});
      }
      const MapDocument read = MapDocument::fromRows(rows);
      document.sheets = read.sheets;
      document.relations = read.relations;
      document.boundaries = read.boundaries;
    }
    finishPatch(document, *mapRow);
    return true;
  } catch (...) {
    Log::warn(QStringLiteral("[map] reading changed nodes failed"),
              {IdLogField(QStringLiteral("map"), mapId), ErrorLogField(QStringLiteral("err"), std::current_exception())});
    return false;
  }
}

bool MapDocumentProvider::patchWrittenFolds(const QString& mapId, const QSet<QString>& nodeIds,
                                            const QHash<QString, schema::NodesCompanion>& written) {
  // A write of folds alone (a collapse of every branch) changes two columns of each row: reading
  // back whole rows would cost most of the patch.
  if (written.size() != nodeIds.size()) return false;
  const auto presentFields = [](const schema::NodesCompanion& row) {
    return std::apply([&](auto... field) { return (int((row.*field).present()) + ...); }, schema::NodesCompanion::members());
  };
  for (auto row = written.cbegin(); row != written.cend(); ++row)
    if (!nodeIds.contains(row.key()) || !row->collapsed.present() || !row->modifiedAt.present() || presentFields(*row) != 2)
      return false;
  try {
    const std::optional<schema::DbMap> mapRow = takeMapRow(mapId);
    if (!mapRow) return false;
    MapDocument& document = documents_[mapId];
    PatchState& state = patchStateOf(mapId);
    std::vector<qsizetype> places;
    std::vector<std::pair<bool, QDateTime>> folds;
    places.reserve(size_t(written.size()));
    folds.reserve(size_t(written.size()));
    // Each time goes through its stored form and the loader's own conversion, so each node ends
    // as a load would read it.
    schema::LocalTimes times;
    const QString modifiedKey = QStringLiteral("modified_at");
    // The rows of one batch share their modified time: it is converted once.
    std::optional<std::pair<QDateTime, QDateTime>> lastConverted;
    for (auto row = written.cbegin(); row != written.cend(); ++row) {
      const std::optional<qsizetype> place = state.places.place(row.key());
      if (!place) return false;
      const QDateTime& writtenAt = row->modifiedAt.value();
      if (!lastConverted || lastConverted->first != writtenAt) {
        std::optional<QDateTime> modifiedAt =
            schema::readStored<QDateTime>(schema::toSqlValue(schema::FieldValue(writtenAt)), modifiedKey, times);
        if (!modifiedAt) return false;
        lastConverted.emplace(writtenAt, std::move(*modifiedAt));
      }
      places.push_back(*place);
      folds.emplace_back(row->collapsed.value(), lastConverted->second);
    }
    state.nodes.update(std::move(places), [&](size_t k, MapNode& node) {
      node.collapsed = folds[k].first;
      node.modifiedAt = std::move(folds[k].second);
    });
    document.nodes = state.nodes.list();
    finishPatch(document, *mapRow);
    return true;
  } catch (...) {
    Log::warn(QStringLiteral("[map] patching written folds failed"),
              {IdLogField(QStringLiteral("map"), mapId), ErrorLogField(QStringLiteral("err"), std::current_exception())});
    return false;
  }
}

MapDocumentProvider::PatchState& MapDocumentProvider::patchStateOf(const QString& mapId) {
  PatchState& state = patchStates_[mapId];
  const MapDocument& document = documents_[mapId];
  if (state.places.isEmpty()) {
    // Made ahead where the map sat idle since it was loaded, else now.
    NodePlaceTable places;
    if (std::optional<QList<MapNode>> copy = ahead_.takeFor(document.nodes, &places)) {
      state.places = std::move(places);
      state.nodes.adopt(document.nodes, *std::move(copy));
    } else {
      state.places = placesOf(document.nodes);
    }
  }
  state.nodes.adopt(document.nodes);
  return state;
}

void MapDocumentProvider::scheduleAhead(const QString& mapId) {
  dropAhead(aheadMapId_);
  // A map an analysis run writes to is loaded again after each of its commits: a copy of every
  // load would mostly be thrown away.
  if (heldMaps_.contains(mapId)) return;
  aheadMapId_ = mapId;
  aheadWaited_.start();
  aheadTimer_.start();
}

void MapDocumentProvider::startAheadIfIdle() {
  // A timeout well past its time means the UI thread was busy until now: wait for a free moment.
  if (aheadWaited_.elapsed() > kAheadAfterMs + kAheadAfterMs / 2) {
    aheadWaited_.start();
    aheadTimer_.start();
    return;
  }
  const auto document = documents_.constFind(aheadMapId_);
  // A map patched meanwhile has its spare version and places already.
  if (document == documents_.cend() || patchStates_.contains(aheadMapId_)) return;
  ahead_.start(document->nodes);
}

void MapDocumentProvider::dropAhead(const QString& mapId) {
  if (mapId != aheadMapId_) return;
  aheadTimer_.stop();
  ahead_.drop();
  aheadMapId_.clear();
}

void MapDocumentProvider::invalidateAll(bool fromCommit) {
  const QStringList ids = documents_.keys();
  releaseOffThread(std::pair(std::exchange(documents_, {}), std::exchange(patchStates_, {})));
  dropAhead(aheadMapId_);
  // A held map's document may not be cached (its screen waits for the announcement to reload),
  // so every commit marks it.
  if (fromCommit)
    for (auto held = heldMaps_.begin(); held != heldMaps_.end(); ++held) held.value() = true;
  for (const auto& id : ids)
    if (!fromCommit || !heldMaps_.contains(id)) emit changed(id, std::nullopt);
}

void MapDocumentProvider::holdMap(const QString& mapId) {
  if (!heldMaps_.contains(mapId)) heldMaps_.insert(mapId, false);
}

void MapDocumentProvider::sendHeldChange(const QString& mapId) {
  const auto held = heldMaps_.find(mapId);
  if (held == heldMaps_.end() || !held.value()) return;
  held.value() = false;
  emit changed(mapId, std::nullopt);
}

void MapDocumentProvider::releaseMap(const QString& mapId) {
  const auto held = heldMaps_.constFind(mapId);
  if (held == heldMaps_.cend()) return;
  const bool waiting = held.value();
  heldMaps_.erase(held);
  if (waiting) emit changed(mapId, std::nullopt);
}

} // namespace corvane
