#pragma once

#include "model/map_document.h"
#include "analysis/runs/journal/run_records.h"
#include "storage/store/maps/removed_branch_rows.h"

#include <QList>
#include <QSet>
#include <QString>

#include <QCoroTask>

namespace corvane {

class AnalysisJournal;
class AppDatabase;
class DatabaseWorkQueue;
struct RunResumePlan;

// The nodes of the sheet that the run wrote (its run id on them) under a key its journal does not
// hold, as an interruption between the map write and the journal write leaves them, and that can
// be taken off the map without losing anything of the user's: not touched by the user, not added
// by hand, their text, detail and note still as the analysis wrote them, and every descendant on
// the sheet removable too. A node without field hashes is kept, since nothing shows it unedited.
QSet<QString> unrecordedRemovableNodes(AppDatabase& database, AnalysisJournal& journal, const MapDocument& document,
                                       const QString& sheetId, const QString& rootNodeId, const AnalysisRunSnapshot& run);

// Takes the plan's unrecorded nodes off the map, each topmost one with its branch, as one job on
// the map's work queue outside its undo history; the rows each removal took. A failed job
// rethrows its error.
QCoro::Task<QList<RemovedBranchRows>> removeUnrecordedNodes(AppDatabase& database, DatabaseWorkQueue& queue,
                                                            const RunResumePlan& plan);

// How many node rows the removals took.
int removedNodeCount(const QList<RemovedBranchRows>& removed);

} // namespace corvane
