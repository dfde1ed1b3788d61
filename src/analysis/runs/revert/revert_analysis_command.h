#pragma once

#include "analysis/runs/revert/revert_plan.h"
#include "model/commands/edit_command.h"
#include "storage/sql/sql_value.h"
#include "storage/store/maps/removed_branch_rows.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace corvane {

class AppDatabase;

// Node columns a revert step writes, in order, each with its value as a row would hold it.
using NodeFieldValues = QList<std::pair<QString, sql::SqlValue>>;

// Takes one analysis run out of its map, as one entry of the map's undo history. Both steps run
// synchronously as the history's job on the map's work queue, inside its one transaction, so
// they never interleave with the user's edits and apply whole or not at all.
//
// Every execute (the first and each redo) plans the revert again from the journal and the rows
// as they are then: the plan the user previewed may be older than nodes written since. A step
// whose run is no longer the newest analysis of its sheet refuses (`StepRefusal`) and writes
// nothing; so does a step whose map has gone, silently, as there is nothing left to change.
class RevertAnalysisCommand : public EditCommand {
 public:
  // `previewed` names the run, its map and the label's name; its removals are planned again.
  RevertAnalysisCommand(AppDatabase& database, const RevertPlan& previewed);

  QString label() const override;
  void execute() override;
  void undo() override;

  // What the last execute planned; none before the first and after a refused one.
  const std::optional<RevertPlan>& lastPlan() const { return lastPlan_; }

 private:
  bool mapExists();
  // A run of the same sheet newer than this one that is not reverted, or this run gone.
  bool wasSheetAnalysedAgain();
  void restoreColumns(const QString& nodeId, const RevertColumns& columns, const std::optional<NodeAttributeList>& newList);
  void restoreNodeFields(const QString& nodeId, const NodeFieldValues& values);
  void removeContributions(const QStringList& ids);

  AppDatabase& database_;
  QString runId_;
  QString mapId_;
  QString name_;
  std::optional<RevertPlan> lastPlan_;
  // What the last execute took out, in removal order, for its undo.
  QList<RemovedBranchRows> removedBranches_;
  std::optional<RemovedBranchRows> removedContributions_;
  // The stored values of the columns the last execute wrote, per node in the order written.
  QList<std::pair<QString, NodeFieldValues>> savedColumns_;
};

} // namespace corvane
