#pragma once

#include "model/commands/edit_command.h"

#include <QList>

namespace corvane {

// Several commands as one history entry: execute runs the steps in order, undo in reverse.
class CommandBatch : public EditCommand {
 public:
  CommandBatch(QString label, QList<EditCommandPtr> steps) : label_(std::move(label)), steps_(std::move(steps)) {}

  QString label() const override { return label_; }
  void execute() override;
  void undo() override;
  int parts() const override { return int(steps_.size()); }
  std::optional<QSet<QString>> writtenNodeIds() const override;
  std::optional<QHash<QString, schema::NodesCompanion>> writtenNodeRows() const override;

  const QList<EditCommandPtr>& steps() const { return steps_; }

 private:
  QString label_;
  QList<EditCommandPtr> steps_;
  bool lastUndone_ = false; // the steps' last writes ran in reverse
};

enum class BatchPhase { execute, undo };

// Runs each step's execute (or undo) in the given order. When a step throws, the steps that ran
// are taken back in reverse (an execute by its undo, an undo by its execute), so the batch is
// either wholly applied or not at all, and the first error is thrown again.
void runCommandBatch(const QList<EditCommandPtr>& steps, BatchPhase phase, const QString& batchLabel);

} // namespace corvane
