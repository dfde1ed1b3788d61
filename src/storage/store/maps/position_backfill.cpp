#include "app/log/errors.h"
#include "app/log/log.h"
#include "model/unpositioned_placement.h"
#include "storage/store/app_database.h"
#include "storage/store/run_on_worker.h"

#include <QPointer>

namespace corvane {

namespace {

// The places the layout gives the document's unplaced nodes; none when it changed nothing.
QHash<QString, NodePosition> placesOfUnplacedNodes(const MapDocument& document, const QFont& baseTextStyle,
                                                   const QSet<QString>& aiBadgeNodeIds) {
  // Nodes with AI contributions carry a badge, which changes their measured size.
  NodeMeasurer measurer(baseTextStyle, aiBadgeNodeIds);
  const MapDocument placed = placeUnpositionedDocumentNodes(document, measurer);
  QHash<QString, NodePosition> positions;
  if (placed == document) return positions;
  QSet<QString> unplaced;
  for (const MapNode& node : document.nodes)
    if (!node.hasPosition()) unplaced.insert(node.id);
  for (const MapNode& node : placed.nodes)
    if (unplaced.contains(node.id) && node.hasPosition()) positions.insert(node.id, {node.positionX, node.positionY});
  return positions;
}

} // namespace

QCoro::Task<int> AppDatabase::backfillNodePositions(QFont baseTextStyle) {
  // The pass belongs to this opening of the database: once it closes (lock, passphrase change,
  // move, exit) the pass writes nothing more, and the next opening places what is left.
  const QPointer<AppDatabase> self(this);
  const quint64 opening = opening_;
  const auto stillOpen = [&] { return self && self->opening_ == opening; };
  QStringList mapIds;
  for (const schema::DbMap& map : getAllMaps()) mapIds << map.id;
  int placedCount = 0;
  for (const QString& mapId : std::as_const(mapIds)) {
    QHash<QString, NodePosition> positions;
    try {
      MapDocument document = loadMapDocument(mapId);
      QSet<QString> aiBadgeNodeIds = nodesWithAiContributions(mapId);
      // The layout runs off the UI thread on copies; the database is touched only here.
      QCoro::Task<QHash<QString, NodePosition>> placing =
          runOnWorker([document = std::move(document), baseTextStyle, aiBadgeNodeIds = std::move(aiBadgeNodeIds)] {
            return placesOfUnplacedNodes(document, baseTextStyle, aiBadgeNodeIds);
          });
      positions = co_await placing;
    } catch (...) {
      if (!stillOpen()) co_return placedCount;
      Log::warn(QStringLiteral("[db] position back-fill skipped a map that does not load"),
                {IdLogField(QStringLiteral("map"), mapId), ErrorLogField(QStringLiteral("err"), std::current_exception())});
      continue;
    }
    if (!stillOpen()) co_return placedCount;
    placedCount += fillUnsetPositions(positions);
  }
  co_return placedCount;
}

} // namespace corvane
