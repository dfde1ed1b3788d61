#pragma once

#include "model/commands/database_work_queue.h"
#include "model/commands/edit_command.h"

#include <QCoroTask>

namespace corvane {

class UndoHistory;

// Pushes the command on the history and completes once its job settled: true when it was saved
// (and so is the newest undo entry), false when nothing of it remains.
QCoro::Task<bool> pushAndSettle(UndoHistory& history, EditCommandPtr command);

// Runs the job on the map's queue and completes once it settled: true when it was done.
QCoro::Task<bool> runAndSettle(DatabaseWorkQueue& queue, DatabaseWorkQueue::Job job);

} // namespace corvane
