/*
 * Keeps one undo history and one work queue per map, built on first request and wired to the
 * database, the document cache and this object's signals. The callbacks hold document changes when
 * a step starts, refresh the document after it and turn a failed write into a signal with the
 * map's id. Entries stay until destruction, so returned references remain valid as long as this
 * object lives.
 */
#include "model/commands/undo_histories.h"

#include "app/log/log.h"
#include "storage/store/app_database.h"
#include "storage/store/maps/map_document_provider.h"

namespace corvane {

struct UndoHistories::MapEditing {
  explicit MapEditing(AppDatabase& database) : queue(database), history(queue) {}
  // Declared before the history, which is built on it: members are constructed in this order and
  // destroyed in reverse.
  DatabaseWorkQueue queue;
  UndoHistory history;
};

UndoHistories::UndoHistories(AppDatabase& database, MapDocumentProvider& documents, QObject* parent)
    : QObject(parent), database_(database), documents_(documents) {}

UndoHistories::~UndoHistories() {
  // Runs before any member is destroyed, so every queue and the markers still exist while the
  // histories let go of their entries.
  for (auto& [mapId, editing] : maps_) editing->history.clear();
}

QString UndoHistories::writeFailedMessage() {
  return tr("Your last change could not be saved, so the map was reloaded as it was before.");
}

UndoHistories::MapEditing& UndoHistories::editing(const QString& mapId) {
  auto found = maps_.find(mapId);
  if (found != maps_.end()) return *found->second;
  auto editing = std::make_unique<MapEditing>(database_);
  UndoHistory& history = editing->history;
  // The callbacks outlive this call, so they copy the map id instead of keeping the caller's
  // reference.
  history.setChangeCallback([this, mapId] {
    try {
      database_.markMapModified(mapId);
    } catch (...) {
      Log::warn(QStringLiteral("[cmd] could not mark map changed"),
                {ErrorLogField(QStringLiteral("err"), std::current_exception())});
    }
  });
  // A step that names the node rows it wrote has just those read back into the cached document
  // instead of the whole map.
  history.setStepStartCallback([this] { documents_.holdChanges(); });
  history.setReloadCallback([this, mapId](const std::optional<QSet<QString>>& written,
                                          const std::optional<QHash<QString, schema::NodesCompanion>>& rows) {
    documents_.refreshNodes(mapId, written, rows);
  });
  history.setReloadedBeforeCommitCallback([this, mapId] { emit reloadedBeforeCommit(mapId); });
  history.setReadAheadCallback([this, mapId] { documents_.readMapRowAhead(mapId); });
  history.setWriteFailedCallback([this, mapId](const std::optional<QString>& refusal) {
    emit writeFailed(mapId, refusal.value_or(writeFailedMessage()));
  });
  return *maps_.emplace(mapId, std::move(editing)).first->second;
}

UndoHistory& UndoHistories::history(const QString& mapId) { return editing(mapId).history; }

DatabaseWorkQueue& UndoHistories::queue(const QString& mapId) { return editing(mapId).queue; }

void clearAiChangeMarkers(UndoHistories& histories, const QString& mapId) { histories.aiChangeMarkers().clear(mapId); }

void undoMapEdit(UndoHistories& histories, const QString& mapId) {
  UndoHistory& history = histories.history(mapId);
  if (!history.canUndo()) return;
  const EditCommandPtr pending = histories.aiChangeMarkers().pendingBatch(mapId);
  // The markers go only if the pending batch is the newest entry: with a later edit on top, that
  // edit is undone and they stay.
  if (pending && pending == history.undoList().last()) clearAiChangeMarkers(histories, mapId);
  history.undo();
}

} // namespace corvane
