#pragma once

#include "model/commands/edit_command.h"
#include "model/laid_out_sheet.h"
#include "model/map_node.h"
#include "model/node_measurer.h"
#include "model/sheet_tree.h"
#include "model/unpositioned_placement.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <memory>

namespace corvane {

class AppDatabase;

// What a realign does with hand-placed descendants: `realign` lays them out too,
// `keepWholeBranchIfAny` realigns nothing when there is one, `keepBranches` leaves each of them
// where it is with its subtree.
enum class RealignMode { realign, keepWholeBranchIfAny, keepBranches };

// Each parent's children as indices into a sheet's node list; the sheet's root is nobody's child.
using RealignChildIndex = QHash<QString, QList<int>>;
RealignChildIndex realignChildIndex(const QList<MapNode>& sheetNodes, const QString& rootNodeId);

// Lays out the descendants of one node afresh, chosen by the mode when the command is built;
// with `rebalance` the root's main branches are first balanced between its sides.
class RealignChildrenCommand : public EditCommand {
 public:
  // With `laidOut` (how `sheetNodes` was made from a list the editor has laid out) the sheet is
  // laid out again from that list's run where it gives the same places, instead of in full. The
  // sheet's tree is built here, where the targets are chosen, and the first run lays out over it.
  RealignChildrenCommand(AppDatabase& database, NodeMeasurer& measurer, QString nodeId, QList<MapNode> sheetNodes,
                         QString rootNodeId, bool rebalance = false, RealignMode mode = RealignMode::realign,
                         std::optional<LaidOutEdit> laidOut = std::nullopt);
  // With the children index of `sheetNodes` built once for several commands over the same list,
  // so that realigning many parents costs one pass over the sheet.
  RealignChildrenCommand(AppDatabase& database, NodeMeasurer& measurer, QString nodeId, QList<MapNode> sheetNodes,
                         const RealignChildIndex& children, QString rootNodeId, bool rebalance, RealignMode mode,
                         std::optional<LaidOutEdit> laidOut = std::nullopt);
  // The sheet list goes on a worker thread: the history drops its oldest step while it takes a
  // new one, and a step's list may be the last reference to a whole sheet of nodes.
  ~RealignChildrenCommand() override;

  QString label() const override { return QStringLiteral("Realign children"); }
  void execute() override;
  void undo() override;
  std::optional<QSet<QString>> writtenNodeIds() const override;
  // Straight into the batch's set: a realign under the root of a flat sheet names thousands.
  bool addWrittenNodeIds(QSet<QString>& ids) const override;
  // Each target's place as last written, with its side and modified time where a rebalance
  // changed the side and its hand-placed flag where that changed: all the step writes.
  std::optional<QHash<QString, schema::NodesCompanion>> writtenNodeRows() const override;
  bool addWrittenNodeRows(QHash<QString, schema::NodesCompanion>& rows) const override;

  QStringList targetIds() const;

 private:
  // The members but the targets; with `buildTree` the tree of the sheet list too.
  RealignChildrenCommand(AppDatabase& database, NodeMeasurer& measurer, QString nodeId, QList<MapNode> sheetNodes,
                         QString rootNodeId, bool rebalance, RealignMode mode, std::optional<LaidOutEdit> laidOut,
                         bool buildTree);

  AppDatabase& database_;
  NodeMeasurer& measurer_;
  QString nodeId_;
  QList<MapNode> sheetNodes_;
  QString rootNodeId_;
  bool rebalance_;
  RealignMode mode_;
  // Let go after the first run: the history would otherwise hold a laid-out sheet per edit.
  std::optional<LaidOutEdit> laidOut_;
  // The tree of `sheetNodes_`, where this command built it; let go after the first run, as above.
  std::shared_ptr<const SheetTree> tree_;
  // Indices into `sheetNodes_`, which holds the targets as they were: a realign near the root
  // targets most of a large sheet, and copies of its nodes would cost more than laying them out.
  QList<int> targets_;
  QSet<QString> sideChanged_;
  // What the last step wrote: the places laid out (per target, in `targets_`' order) unless it
  // was an undo, which wrote back the targets' own; the modified time of the side writes.
  std::optional<QList<StoredPoint>> laid_;
  bool lastUndone_ = false;
  bool written_ = false;
  QDateTime sidesWrittenAt_;
};

} // namespace corvane
