#pragma once

#include "ai/map/apply/ai_batch_push.h"
#include "ai/map/apply/map_edits_apply.h"

#include <QCoroTask>

#include <functional>

namespace corvane {

class DatabaseWorkQueue;
class UndoHistory;

// What one edit list did to a sheet; `batch` is null when nothing was applied.
struct EditBatchOutcome {
  std::shared_ptr<AiEditBatch> batch;
  QList<int> skipped;
  QSet<QString> relations;
  QSet<QString> reservedAttributeNodes;
  QSet<QString> created;
  // The created nodes in the order of the edits that added them.
  QStringList createdInOrder;
  QSet<QString> changed;
  QSet<QString> contributionRows;
  QSet<QString> contributedNodes;
  // The ids of the contribution rows written for each node.
  QHash<QString, QStringList> contributionRowsOfNode;
  // The sheet's nodes the marks of this batch name.
  AiBatchMarks marks;
};

// What an edit list goes by on the sheet it is applied to.
struct EditBatchInput {
  MapEdits edits;
  QHash<QString, QString> keyAliases;
  ReservedAttributesByReference reservedAttributes;
  QString modelName;
  QString sheetId;
};

// The codebase analysis's road onto a sheet: applies the edits with the sheet-wide reflow, then
// runs the commands and the row write as one job (pushed when a history is given, else run
// unrecorded). Throws StateError when the job could not be saved; nothing of it remains then.
QCoro::Task<EditBatchOutcome> applyEditBatch(AppDatabase& database, std::function<QString(int applied)> label,
                                             EditBatchInput input, const MapDocument& document, NodeMeasurer& measurer,
                                             DatabaseWorkQueue& queue, UndoHistory* history);

} // namespace corvane
