#pragma once

#include "maps/map_store_fixture.h"
#include "model/commands/undo_histories.h"
#include "storage/store/maps/map_document_provider.h"

#include <QSignalSpy>

namespace corvane::test {

// A real encrypted database holding map "m" with sheet "s": root "r" at (0, 0) with children
// "a" (right, at (200, -60)) and "b" (right, at (200, 60)); "a" has the child "a1" at (400, -60).
// Edits go through the map's history as the editor pushes them.
class CommandsFixture : public MapStoreFixture {
 public:
  static MapNode node(const QString& id, std::optional<QString> parentId, double x, double y,
                      const QString& mapId = QStringLiteral("m"), const QString& sheetId = QStringLiteral("s"));
 protected:
  CommandsFixture();

  static MapRelation relation(const QString& id, const QString& source, const QString& target);
  // What hangs on the branch of "a": the relations "rel" (a to a1) and "out" (a to b), a chat
  // message on a1, an AI contribution on a and the boundary "bd" around a1 and b.
  void addBranchExtras();
  // Writes a map with one sheet whose root is the first node.
  void insertMap(const QString& mapId, const QString& sheetId, const QList<MapNode>& nodes);
  MapDocument document(const QString& mapId = QStringLiteral("m")) { return documents.document(mapId); }
  QList<MapNode> sheetNodes(const QString& mapId = QStringLiteral("m")) { return document(mapId).nodes; }
  MapNode stored(const QString& id);
  // The node's row as stored, column name to value.
  sql::SqlRow nodeRow(const QString& id);
  UndoHistory& history(const QString& mapId = QStringLiteral("m")) { return histories.history(mapId); }

  MapDocumentProvider documents{store};
  UndoHistories histories{store, documents};
  QSignalSpy writeFailures{&histories, &UndoHistories::writeFailed};
};

} // namespace corvane::test
