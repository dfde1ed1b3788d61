#include "model/commands/realign_children_command.h"

#include "app/log/log.h"
#include "model/branch_layout.h"
#include "model/release_off_thread.h"
#include "model/side_balance.h"
#include "model/unpositioned_placement.h"
#include "storage/store/app_database.h"

#include <utility>

namespace corvane {

namespace {

// A node's children as a range of indices into the sheet's node list.
using ChildRange = std::pair<const int*, const int*>;

ChildRange rangeOf(const QList<int>& children) { return {children.constData(), children.constData() + children.size()}; }

// Depth first from the children in `top`, each node's own from `childrenOf(index)`; a cycle in
// damaged data cannot make it run forever, and a parent id stored on the sheet's root does not
// make the root a target.
template <class ChildrenOf>
QList<int> chooseTargets(const QList<MapNode>& nodes, ChildRange top, ChildrenOf&& childrenOf, const QString& nodeId,
                         RealignMode mode) {
  QList<int> targets;
  QSet<QString> seen{nodeId};
  // Each entry: the children of a parent still to visit, on an explicit stack since a legal chain
  // is far deeper than the call stack.
  std::vector<ChildRange> pending{top};
  while (!pending.empty()) {
    auto& [next, end] = pending.back();
    if (next == end) {
      pending.pop_back();
      continue;
    }
    const int index = *next++;
    const MapNode& node = nodes[index];
    if (seen.contains(node.id)) continue;
    seen.insert(node.id);
    if (node.positionManual && mode == RealignMode::keepWholeBranchIfAny) return {};
    if (node.positionManual && mode == RealignMode::keepBranches) continue;
    targets.append(index);
    pending.push_back(childrenOf(index));
  }
  return targets;
}

QList<int> chooseTargets(const QList<MapNode>& nodes, const RealignChildIndex& children, const QString& nodeId,
                         RealignMode mode) {
  const auto childrenOf = [&](const QString& id) {
    const auto found = children.constFind(id);
    return found == children.constEnd() ? ChildRange() : rangeOf(*found);
  };
  return chooseTargets(
      nodes, childrenOf(nodeId), [&](int index) { return childrenOf(nodes[index].id); }, nodeId, mode);
}

// The targets as the children index by parent id gives them, from the sheet's tree: on a sheet of
// distinct ids holding `nodeId` each node's children are the nodes whose parent is it, so one
// pass over the tree's parents files them, where the index hashes every parent id.
QList<int> chooseTargets(const SheetTree& tree, const QString& nodeId, const QString& rootNodeId, RealignMode mode) {
  const QList<MapNode>& nodes = tree.nodes();
  const int start = tree.indexOf(nodeId);
  if (!tree.idsAreDistinct() || start < 0) return chooseTargets(nodes, realignChildIndex(nodes, rootNodeId), nodeId, mode);
  // The tree's root is the first node where no node has the root's id; that node is a child of
  // its parent here, as in the index.
  const int root = tree.rootIndex();
  const bool rootFound = nodes[root].id == rootNodeId;
  const auto parentOf = [&](int index) {
    if (index != root || rootFound) return tree.parentIndex(index);
    return nodes[index].parentId ? tree.indexOf(*nodes[index].parentId) : -1;
  };
  // Each node's children in list order, laid end to end: `offsets[i]` is where node i's begin.
  std::vector<int> offsets(size_t(nodes.size()) + 1, 0);
  for (int i = 0; i < nodes.size(); ++i)
    if (const int parent = parentOf(i); parent >= 0) ++offsets[size_t(parent) + 1];
  for (size_t i = 1; i < offsets.size(); ++i) offsets[i] += offsets[i - 1];
  std::vector<int> children(size_t(offsets.back()));
  std::vector<int> filled(offsets.begin(), offsets.end() - 1);
  for (int i = 0; i < nodes.size(); ++i)
    if (const int parent = parentOf(i); parent >= 0) children[size_t(filled[size_t(parent)]++)] = i;
  const auto childrenOf = [&](int index) {
    return ChildRange(children.data() + offsets[size_t(index)], children.data() + offsets[size_t(index) + 1]);
  };
  return chooseTargets(nodes, childrenOf(start), childrenOf, nodeId, mode);
}

QSet<QString> manualIds(const QList<MapNode>& nodes, const QList<int>& targets) {
  QSet<QString> ids;
  for (const int index : targets)
    if (nodes[index].positionManual) ids.insert(nodes[index].id);
  return ids;
}

void writeManualFlags(AppDatabase& database, const QSet<QString>& ids, bool manual) {
  for (const QString& id : ids)
    database.execute(QStringLiteral("UPDATE nodes SET position_manual = ? WHERE id = ?"), {qint64(manual), id});
}

} // namespace

RealignChildIndex realignChildIndex(const QList<MapNode>& sheetNodes, const QString& rootNodeId) {
  RealignChildIndex children;
  for (int i = 0; i < sheetNodes.size(); ++i)
    if (sheetNodes[i].parentId && sheetNodes[i].id != rootNodeId) children[*sheetNodes[i].parentId].append(i);
  return children;
}

RealignChildrenCommand::RealignChildrenCommand(AppDatabase& database, NodeMeasurer& measurer, QString nodeId,
                                               QList<MapNode> sheetNodes, QString rootNodeId, bool rebalance,
                                               RealignMode mode, std::optional<LaidOutEdit> laidOut)
    : RealignChildrenCommand(database, measurer, std::move(nodeId), std::move(sheetNodes), std::move(rootNodeId),
                             rebalance, mode, std::move(laidOut), true) {
  targets_ = chooseTargets(*tree_, nodeId_, rootNodeId_, mode);
}

RealignChildrenCommand::RealignChildrenCommand(AppDatabase& database, NodeMeasurer& measurer, QString nodeId,
                                               QList<MapNode> sheetNodes, const RealignChildIndex& children,
                                               QString rootNodeId, bool rebalance, RealignMode mode,
                                               std::optional<LaidOutEdit> laidOut)
    : RealignChildrenCommand(database, measurer, std::move(nodeId), std::move(sheetNodes), std::move(rootNodeId),
                             rebalance, mode, std::move(laidOut), false) {
  targets_ = chooseTargets(sheetNodes_, children, nodeId_, mode);
}

RealignChildrenCommand::RealignChildrenCommand(AppDatabase& database, NodeMeasurer& measurer, QString nodeId,
                                               QList<MapNode> sheetNodes, QString rootNodeId, bool rebalance,
                                               RealignMode mode, std::optional<LaidOutEdit> laidOut, bool buildTree)
    : database_(database),
      measurer_(measurer),
      nodeId_(std::move(nodeId)),
      sheetNodes_(std::move(sheetNodes)),
      rootNodeId_(std::move(rootNodeId)),
      rebalance_(rebalance),
      mode_(mode),
      laidOut_(std::move(laidOut)),
      tree_(buildTree ? std::make_shared<const SheetTree>(sheetNodes_, rootNodeId_) : nullptr) {}

RealignChildrenCommand::~RealignChildrenCommand() {
  // The tree's table of ids goes the same way; it reads nothing of the list as it is freed.
  if (tree_) releaseOffThread(std::exchange(tree_, nullptr));
  releaseOffThread(std::exchange(sheetNodes_, {}));
}

std::optional<QSet<QString>> RealignChildrenCommand::writtenNodeIds() const {
  QSet<QString> ids;
  addWrittenNodeIds(ids);
  return ids;
}

bool RealignChildrenCommand::addWrittenNodeIds(QSet<QString>& ids) const {
  ids.reserve(ids.size() + targets_.size());
  for (const int index : targets_) ids.insert(sheetNodes_[index].id);
  return true;
}

QStringList RealignChildrenCommand::targetIds() const {
  QStringList ids;
  ids.reserve(targets_.size());
  for (const int index : targets_) ids << sheetNodes_[index].id;
  return ids;
}

void RealignChildrenCommand::execute() {
  written_ = false; // a write that throws leaves nothing known
  lastUndone_ = false;
  laid_.reset();
  const std::optional<LaidOutEdit> laidOut = std::exchange(laidOut_, std::nullopt);
  std::shared_ptr<const SheetTree> tree = std::exchange(tree_, nullptr);
  if (targets_.isEmpty()) {
    if (tree) releaseOffThread(std::move(tree));
    written_ = true;
    Log::debug(QStringLiteral("[realign] nothing to realign"), {IdLogField(QStringLiteral("node"), nodeId_)});
    Log::flush();
    return;
  }
  const QList<MapNode> working = rebalance_ ? balanceRootSides(sheetNodes_, rootNodeId_, measurer_) : sheetNodes_;
  // Only a rebalance changes sides.
  QHash<QString, PositionSide> sides;
  if (rebalance_) {
    sides.reserve(working.size());
    for (const MapNode& node : working) sides.insert(node.id, node.positionSide);
  }
  // A branch whose every descendant moves, on a sheet that keeps its points elsewhere, is laid out
  // alone; any other is laid out with the whole sheet.
  const std::optional<std::vector<std::optional<QPointF>>> branchPlaces =
      rebalance_ || mode_ == RealignMode::keepBranches
          ? std::nullopt
          : layoutBranchOfStoredSheet(sheetNodes_, nodeId_, targets_, rootNodeId_, measurer_);
  // The laid-out list's run serves only the list as handed in, measured as that run measured it.
  const std::optional<EarlierLayout> earlier =
      laidOut && !rebalance_ ? laidOut->earlierFor(sheetNodes_.size(), rootNodeId_, measurer_) : std::nullopt;
  const QHash<QString, StoredPoint> placed =
      branchPlaces ? QHash<QString, StoredPoint>()
                   : layoutMovedPlaces(working, targetIds(), rootNodeId_, measurer_, earlier ? &*earlier : nullptr,
                                       rebalance_ ? nullptr : tree.get());
  if (tree) releaseOffThread(std::move(tree));

  QHash<QString, NodePosition> positions;
  QHash<QString, schema::NodesCompanion> sideWrites;
  QList<StoredPoint> laidInOrder;
  laidInOrder.reserve(targets_.size());
  sideChanged_.clear();
  int moved = 0;
  for (qsizetype k = 0; k < targets_.size(); ++k) {
    // Read without detaching: the list is the canvas's sheet, shared, and a copy costs more than the layout.
    const MapNode& target = sheetNodes_.at(targets_[k]);
    StoredPoint laid{target.positionX, target.positionY};
    if (branchPlaces) {
      if (const std::optional<QPointF>& place = (*branchPlaces)[size_t(k)]) laid = {place->x(), place->y()};
    } else if (const auto found = placed.constFind(target.id); found != placed.cend()) {
      laid = {found->x, found->y};
    }
    positions.insert(target.id, {laid.x, laid.y});
    laidInOrder.append(laid);
    if (laid.x != target.positionX || laid.y != target.positionY) ++moved;
    const PositionSide side = sides.value(target.id, target.positionSide);
    if (side != target.positionSide) {
      sideChanged_.insert(target.id);
      schema::NodesCompanion write;
      write.positionSide = enumName(side);
      sideWrites.insert(target.id, write);
    }
  }
  Log::debug(QStringLiteral("[realign] children realigned"),
             {IdLogField(QStringLiteral("node"), nodeId_), CountLogField(QStringLiteral("affected"), targets_.size()),
              CountLogField(QStringLiteral("moved"), moved), IdLogField(QStringLiteral("root"), rootNodeId_),
              CountLogField(QStringLiteral("sheetNodes"), sheetNodes_.size())});
  Log::flush();
  database_.updateNodePositions(positions);
  if (!sideWrites.isEmpty()) sidesWrittenAt_ = database_.updateNodes(sheetNodes_.constFirst().mapId, sideWrites);
  writeManualFlags(database_, manualIds(sheetNodes_, targets_), false);
  laid_ = std::move(laidInOrder);
  written_ = true;
}

void RealignChildrenCommand::undo() {
  written_ = false;
  lastUndone_ = true;
  if (targets_.isEmpty()) {
    written_ = true;
    return;
  }
  QHash<QString, NodePosition> positions;
  QHash<QString, schema::NodesCompanion> sideWrites;
  for (const int index : targets_) {
    const MapNode& target = sheetNodes_.at(index);
    positions.insert(target.id, {target.positionX, target.positionY});
    if (!sideChanged_.contains(target.id)) continue;
    schema::NodesCompanion write;
    write.positionSide = enumName(target.positionSide);
    sideWrites.insert(target.id, write);
  }
  database_.updateNodePositions(positions);
  if (!sideWrites.isEmpty()) sidesWrittenAt_ = database_.updateNodes(sheetNodes_.constFirst().mapId, sideWrites);
  writeManualFlags(database_, manualIds(sheetNodes_, targets_), true);
  written_ = true;
}

std::optional<QHash<QString, schema::NodesCompanion>> RealignChildrenCommand::writtenNodeRows() const {
  QHash<QString, schema::NodesCompanion> rows;
  if (!addWrittenNodeRows(rows)) return std::nullopt;
  return rows;
}

bool RealignChildrenCommand::addWrittenNodeRows(QHash<QString, schema::NodesCompanion>& rows) const {
  if (!written_ || (!lastUndone_ && !laid_ && !targets_.isEmpty())) return false;
  rows.reserve(rows.size() + targets_.size());
  for (qsizetype k = 0; k < targets_.size(); ++k) {
    const MapNode& target = sheetNodes_.at(targets_[k]);
    schema::NodesCompanion& row = rows[target.id];
    const StoredPoint place = lastUndone_ ? StoredPoint{target.positionX, target.positionY} : laid_->at(k);
    row.positionX = place.x;
    row.positionY = place.y;
    if (sideChanged_.contains(target.id)) {
      // A side that changed went to the other of the two; an undo wrote each back.
      const PositionSide other =
          target.positionSide == PositionSide::topOrLeft ? PositionSide::bottomOrRight : PositionSide::topOrLeft;
      const PositionSide side = lastUndone_ ? target.positionSide : other;
      row.positionSide = enumName(side);
      row.modifiedAt = sidesWrittenAt_;
    }
    if (target.positionManual) row.positionManual = lastUndone_;
  }
  return true;
}

} // namespace corvane
