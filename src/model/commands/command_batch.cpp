#include "model/commands/command_batch.h"

#include "app/log/app_error.h"
#include "app/log/log.h"
#include "model/commands/node_row_step.h"

#include <algorithm>
#include <vector>

namespace corvane {

namespace {

QString phaseName(BatchPhase phase) {
  return phase == BatchPhase::undo ? QStringLiteral("undo") : QStringLiteral("execute");
}

void runStep(EditCommand& step, BatchPhase phase) {
  if (phase == BatchPhase::undo)
    step.undo();
  else
    step.execute();
}

// The steps that ran are reverted last to first; a revert that fails too is logged and the
// others still run, since each is its own change.
void revertSteps(const QList<EditCommandPtr>& ran, BatchPhase phase, const QString& batchLabel) {
  const BatchPhase inverse = phase == BatchPhase::undo ? BatchPhase::execute : BatchPhase::undo;
  for (auto it = ran.rbegin(); it != ran.rend(); ++it) {
    try {
      runStep(**it, inverse);
    } catch (...) {
      Log::error(QStringLiteral("[batch] revert failed"),
                 {IdLogField(QStringLiteral("phase"), phaseName(inverse)),
                  ErrorKindLogField(QStringLiteral("cmd"), std::current_exception()),
                  TextLogField(QStringLiteral("batch"), batchLabel)},
                 std::current_exception());
    }
  }
}

QString stackTraceOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const AppError& appError) {
    return appError.stackTrace();
  } catch (...) {
    return {};
  }
}

NodeRowStep* rowStepOf(const EditCommandPtr& step) { return dynamic_cast<NodeRowStep*>(step.get()); }

// The run of node-row steps of one map and database that starts at `begin`, empty when that step
// is none. Each step is cast once: a cast across to the step's other base, thousands of times a
// fold of every branch, is not free.
std::vector<NodeRowStep*> rowStepRunAt(const QList<EditCommandPtr>& steps, qsizetype begin) {
  std::vector<NodeRowStep*> run;
  NodeRowStep* const first = rowStepOf(steps[begin]);
  if (!first) return run;
  run.push_back(first);
  for (qsizetype next = begin + 1; next < steps.size(); ++next) {
    NodeRowStep* const step = rowStepOf(steps[next]);
    if (!step || &step->database() != &first->database() || step->mapId() != first->mapId()) break;
    run.push_back(step);
  }
  return run;
}

// Writes the run's rows in one go, as its steps one after another would. False when that write
// failed, leaving nothing of it: the steps then run one by one so that the failing one is found.
// Its joint statements wait for the commit (Connection::executeDeferred): one failing there fails
// the whole step, which is rolled back and shown as stored.
bool writeRowStepRun(const std::vector<NodeRowStep*>& run, BatchPhase phase) {
  const NodeRowStep& first = *run.front();
  QList<NodeRowUpdate> updates;
  updates.reserve(qsizetype(run.size()));
  for (const NodeRowStep* step : run) updates.append(step->rowUpdate(phase == BatchPhase::undo));
  QDateTime modifiedAt;
  try {
    modifiedAt = first.database().updateNodesInTurn(first.mapId(), updates);
  } catch (...) {
    return false;
  }
  for (NodeRowStep* step : run) step->rowWritten(phase == BatchPhase::undo, modifiedAt);
  return true;
}

} // namespace

void runCommandBatch(const QList<EditCommandPtr>& steps, BatchPhase phase, const QString& batchLabel) {
  QList<EditCommandPtr> ran;
  qsizetype oneByOneUntil = 0;
  for (qsizetype i = 0; i < steps.size(); ++i) {
    // A collapse of every branch is thousands of one-row writes: each alone would take the map's
    // counter, raise its vector and look for tombstones again.
    if (i >= oneByOneUntil) {
      const std::vector<NodeRowStep*> run = rowStepRunAt(steps, i);
      const qsizetype runEnd = i + qsizetype(run.size());
      if (run.size() > 1 && writeRowStepRun(run, phase)) {
        ran.append(steps.mid(i, runEnd - i));
        i = runEnd - 1;
        continue;
      }
      oneByOneUntil = runEnd;
    }
    try {
      runStep(*steps[i], phase);
      ran.append(steps[i]);
    } catch (...) {
      const std::exception_ptr error = std::current_exception();
      Log::warn(QStringLiteral("[batch] step failed"),
                {IdLogField(QStringLiteral("phase"), phaseName(phase)), CountLogField(QStringLiteral("step"), i + 1),
                 CountLogField(QStringLiteral("of"), steps.size()), ErrorKindLogField(QStringLiteral("cmd"), error),
                 TextLogField(QStringLiteral("batch"), batchLabel)});
      Log::error(QStringLiteral("[batch] step failed"), {}, error, stackTraceOf(error));
      revertSteps(ran, phase, batchLabel);
      Log::warn(QStringLiteral("[batch] finished with failures"),
                {IdLogField(QStringLiteral("phase"), phaseName(phase)), CountLogField(QStringLiteral("failed"), 1),
                 CountLogField(QStringLiteral("of"), steps.size()), TextLogField(QStringLiteral("batch"), batchLabel)});
      Log::flush();
      std::rethrow_exception(error);
    }
  }
}

std::optional<QSet<QString>> CommandBatch::writtenNodeIds() const {
  QSet<QString> ids;
  ids.reserve(steps_.size());
  for (const EditCommandPtr& step : steps_)
    if (!step->addWrittenNodeIds(ids)) return std::nullopt;
  return ids;
}

std::optional<QHash<QString, schema::NodesCompanion>> CommandBatch::writtenNodeRows() const {
  QHash<QString, schema::NodesCompanion> rows;
  rows.reserve(steps_.size());
  // Rows a step wrote without keeping what it wrote (a removal, an insert) are read back, and
  // so are any other step's writes into them.
  QSet<QString> unknown;
  const auto add = [&](const EditCommand& step) {
    if (!step.addWrittenNodeRows(rows)) step.addWrittenNodeIds(unknown);
  };
  // In the order the steps last wrote: of two writes of one row the later stands.
  if (lastUndone_) {
    for (auto step = steps_.rbegin(); step != steps_.rend(); ++step) add(**step);
  } else {
    for (const EditCommandPtr& step : steps_) add(*step);
  }
  for (const QString& id : unknown) rows.remove(id);
  if (rows.isEmpty()) return std::nullopt;
  return rows;
}

void CommandBatch::execute() {
  lastUndone_ = false;
  runCommandBatch(steps_, BatchPhase::execute, label_);
}

void CommandBatch::undo() {
  lastUndone_ = true;
  QList<EditCommandPtr> reversed(steps_.rbegin(), steps_.rend());
  runCommandBatch(reversed, BatchPhase::undo, label_);
}

} // namespace corvane
