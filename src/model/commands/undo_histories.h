#pragma once

#include "model/commands/ai_change_markers.h"
#include "model/commands/database_work_queue.h"
#include "model/commands/undo_history.h"

#include <QObject>
#include <QString>

#include <map>
#include <memory>

namespace corvane {

class AppDatabase;
class MapDocumentProvider;

// The undo history and the database work queue of every map, created empty on first request.
// A saved step stamps the map's modified time; every step, saved or not, has the map's cached
// document read again once its writes settled (only the node rows it wrote, when it names them); a step that could not be saved is announced once
// through `writeFailed`, which the editor shows in its message bar: with the step's own sentence
// when it refused (`StepRefusal`), else `writeFailedMessage()`.
class UndoHistories : public QObject {
  Q_OBJECT

 public:
  UndoHistories(AppDatabase& database, MapDocumentProvider& documents, QObject* parent = nullptr);
  ~UndoHistories() override;

  UndoHistory& history(const QString& mapId);
  DatabaseWorkQueue& queue(const QString& mapId);
  AiChangeMarkers& aiChangeMarkers() { return aiChangeMarkers_; }
  AppDatabase& database() { return database_; }
  MapDocumentProvider& documents() { return documents_; }

  static QString writeFailedMessage();

 signals:
  void writeFailed(const QString& mapId, const QString& message);
  // The map's document was read again after a step while the engine commits it (or, the commit
  // having failed, read again whole): a screen showing it refreshes now, within the commit's time,
  // rather than on its next turn. No slot may use the database: it would wait for the commit.
  void reloadedBeforeCommit(const QString& mapId);

 private:
  struct MapEditing;
  MapEditing& editing(const QString& mapId);

  AppDatabase& database_;
  MapDocumentProvider& documents_;
  AiChangeMarkers aiChangeMarkers_;
  std::map<QString, std::unique_ptr<MapEditing>> maps_;
};

// The undo of the editor's undo action and the AI change banner: when the entry to undo is the
// map's pending AI change, its markers go first; the batch's own last step takes its
// contribution rows back.
void undoMapEdit(UndoHistories& histories, const QString& mapId);

// Forgets the map's pending AI change; its edits and contribution rows stay.
void clearAiChangeMarkers(UndoHistories& histories, const QString& mapId);

} // namespace corvane
