#pragma once

#include "ai/map/apply/map_edits_apply.h"
#include "model/commands/command_batch.h"

#include <QCoroTask>

#include <memory>

namespace corvane {

class AiChangeMarkers;
class AppDatabase;
class DatabaseWorkQueue;
class UndoHistory;

// The commands of one applied edit list and, as their last step, the one write of its
// contribution rows. It owns the measurer its realign steps measure with.
class AiEditBatch : public CommandBatch {
 public:
  AiEditBatch(QString label, QList<EditCommandPtr> steps, std::shared_ptr<NodeMeasurer> measurer,
              QStringList contributionRowIds)
      : CommandBatch(std::move(label), std::move(steps)),
        measurer_(std::move(measurer)),
        contributionRowIds_(std::move(contributionRowIds)) {}

  const QStringList& contributionRowIds() const { return contributionRowIds_; }

 private:
  std::shared_ptr<NodeMeasurer> measurer_;
  QStringList contributionRowIds_;
};

// What an AI batch left on the map, for its markers.
struct AiBatchMarks {
  QString sheetId;
  QSet<QString> nodeIds;
  QSet<QString> contributionIds;
};

// The nodes a batch created, changed or touched (a deleted branch's surviving parent, both ends of
// a new relation) and the rows it wrote.
AiBatchMarks aiBatchMarks(const QString& sheetId, const MapEditsApplyResult& result);

// Runs the result's commands and its row write as one job of the map's queue: pushed on the
// history when one is given, else run unrecorded. Completes once the job settled: the batch when
// it was saved, else null (nothing of it remains).
QCoro::Task<std::shared_ptr<AiEditBatch>> pushAiBatch(AppDatabase& database, DatabaseWorkQueue& queue,
                                                      UndoHistory* history, QString label, MapEditsApplyResult result);

// Makes a saved batch the map's pending AI change, replacing the marks of every sheet of the map.
void markAiBatch(AiChangeMarkers& markers, const QString& mapId, const std::shared_ptr<AiEditBatch>& batch,
                 AiBatchMarks marks);

} // namespace corvane
