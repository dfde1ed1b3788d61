#include "model/commands/command_batch.h"

#include "app/log/app_error.h"
#include "app/log/log.h"

#include <algorithm>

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

} // namespace

void runCommandBatch(const QList<EditCommandPtr>& steps, BatchPhase phase, const QString& batchLabel) {
  QList<EditCommandPtr> ran;
  for (qsizetype i = 0; i < steps.size(); ++i) {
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
  for (const EditCommandPtr& step : steps_) {
    const std::optional<QSet<QString>> written = step->writtenNodeIds();
    if (!written) return std::nullopt;
    ids.unite(*written);
  }
  return ids;
}

void CommandBatch::execute() { runCommandBatch(steps_, BatchPhase::execute, label_); }

void CommandBatch::undo() {
  QList<EditCommandPtr> reversed(steps_.rbegin(), steps_.rend());
  runCommandBatch(reversed, BatchPhase::undo, label_);
}

} // namespace corvane
