/*
 * Turns a received transfer and the local state into a merge plan, writing nothing to either.
 * Deletions are settled first, because they decide which incoming rows still have a place; then
 * each incoming row is weighed by how its stamp relates to the local row or local deletion record,
 * with one tie-break for concurrent versions. The last steps repair the tree: orphaned nodes get a
 * surviving parent and parent loops are broken. File rows refer to nodes and sheets by origin id,
 * local rows by local id, so the tree steps translate between the two.
 */
#include "sharing/merge_plan.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>

namespace corvane {
namespace {

// Gives nothing for a missing column, a null or a value of another type, so a null parent_id reads
// the same as no parent.
std::optional<QString> textOf(const ShareRow& row, const char* column) {
  const auto it = row.find(column);
  if (it == row.end() || !it->is_string()) return std::nullopt;
  return QString::fromStdString(it->get_ref<const std::string&>());
}

// Accepts JSON integers only; a fraction or a number held as text counts as absent, and the
// callers then use their fallback.
std::optional<qint64> integerOf(const ShareRow& row, const char* column) {
  const auto it = row.find(column);
  if (it == row.end() || !it->is_number_integer()) return std::nullopt;
  return it->get<qint64>();
}

const QDateTime& epoch() {
  static const QDateTime value = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
  return value;
}

// The stamp is taken whole or not at all: when either half is missing, the row counts as the
// sender's at counter 0, so an author is not paired with a made-up counter.
VersionStamp incomingStampOf(const ShareRow& row, const QString& sender) {
  const auto author = textOf(row, "rev_author");
  const auto counter = integerOf(row, "rev_counter");
  if (author && counter) return {*author, *counter};
  return {sender, 0};
}

std::optional<QDateTime> modifiedAtOf(const ShareRow& row) {
  if (const auto seconds = integerOf(row, "modified_at")) return QDateTime::fromSecsSinceEpoch(*seconds, Qt::UTC);
  return std::nullopt;
}

// Rows of these tables carry no edit time of their own (the map's moves on unstamped edits too), so
// between concurrent versions the stamps alone decide, alike on both replicas.
bool decidedByStampAlone(std::string_view table) {
  static constexpr std::array<std::string_view, 5> tables{"maps", "sheets", "edges", "named_styles", "boundaries"};
  return std::find(tables.begin(), tables.end(), table) != tables.end();
}

// Counters are compared only within one author: author b at counter 1 is greater than author a at
// counter 9.
bool stampIsGreater(const VersionStamp& a, const VersionStamp& b) {
  if (a.author != b.author) return a.author > b.author;
  return a.counter > b.counter;
}

// The concurrent tie-break, the same on both sides: the later time, then the greater author, then
// the greater counter; all equal keeps the second.
bool firstWins(const QDateTime& firstTime, const VersionStamp& first, const QDateTime& secondTime,
               const VersionStamp& second) {
  // Stamps matter only when the times are exactly equal: 12:05 beats 12:00 whoever wrote it, while
  // two versions of 12:00 fall through to the authors. No local preference enters here, since each
  // side may hold the same pair in the other order.
  if (firstTime != secondTime) return firstTime > secondTime;
  return stampIsGreater(first, second);
}

// Once such a row exists locally, planRow leaves it alone whatever its stamp says; it can still be
// added or deleted.
bool isWrittenOnce(std::string_view table) {
  return table == "ai_contributions" || table == "node_chat_messages" || table == "map_chat_messages";
}

QString horizonText(const QDateTime& horizon) {
  return horizon.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// Nodes with a text origin id, each after its parent when the parent travels too; a parent loop
// ends the climb. Iterative, so no input chooses a recursion depth.
std::vector<const ShareRow*> parentsFirst(const std::vector<ShareRow>& rows) {
  // Rows sharing an origin id collapse to the last one, and that origin is emitted once.
  QHash<QString, const ShareRow*> byOrigin;
  for (const ShareRow& row : rows)
    if (const auto origin = textOf(row, "origin_id")) byOrigin.insert(*origin, &row);
  std::vector<const ShareRow*> ordered;
  ordered.reserve(rows.size());
  QSet<QString> emitted;
  for (const ShareRow& row : rows) {
    const auto origin = textOf(row, "origin_id");
    if (!origin || emitted.contains(*origin)) continue;
    QStringList chain;  // this node, then its ancestors not yet emitted
    QSet<QString> onWalk;
    QString current = *origin;
    // The walk ends at an ancestor already emitted, at one met on this walk (a loop) or at one
    // that does not travel. With rows C under B, B under A, then A, the first walk collects C, B,
    // A.
    while (!emitted.contains(current) && !onWalk.contains(current) && byOrigin.contains(current)) {
      chain.append(current);
      onWalk.insert(current);
      const auto parent = textOf(*byOrigin.value(current), "parent_id");
      if (!parent) break;
      current = *parent;
    }
    // The chain runs from child to root, so it is emitted backwards: A, B, C in the example. The
    // later rows B and A are then skipped as emitted.
    for (auto it = chain.crbegin(); it != chain.crend(); ++it) {
      emitted.insert(*it);
      ordered.push_back(byOrigin.value(*it));
    }
  }
  return ordered;
}

class Planner {
 public:
  Planner(const ShareTransfer& transfer, const LocalShareState& local) : transfer_(transfer), local_(local) {}

  // Works once per planner, since the plan is moved out at the end. The order of steps matters:
  // planRow reads the sets the deletion steps fill, the orphan step needs the finished additions
  // and updates, and the loop check needs every parent change before it.
  MergePlan run() {
    fillCommon();
    // If the sender dropped deletion records newer than the last sync, the file may lack deletions
    // this replica has not heard of, and their rows would look like live ones. Last synced at
    // 10:00 with a horizon of 12:00 is refused; a horizon of exactly 10:00 passes.
    if (transfer_.tombstoneHorizon && local_.lastSyncedWithSender &&
        *transfer_.tombstoneHorizon > *local_.lastSyncedWithSender) {
      // A refused plan keeps the local vector as it is, so the sender's changes are not marked as
      // seen.
      plan_.mergedVector = local_.localVector;
      plan_.isNewMap = false;
      plan_.refusal = RefusalReason::senderForgotDeletions;
      return std::move(plan_);
    }
    if (transfer_.tombstoneHorizon && !local_.lastSyncedWithSender)
      plan_.warnings.append(
          QStringLiteral("This file comes from someone you have not synced with before, and they have forgotten "
                         "deletions older than %1. Anything deleted before then may reappear.")
              .arg(horizonText(*transfer_.tombstoneHorizon)));
    indexLocalNodes();
    applyTombstones();
    // Must come before the rows are planned: it fills the retarget map and the set of deleted node
    // origins that planRow consults.
    if (!deletedNodeIds_.isEmpty()) followDeletedNodes();
    for (const ShareTable& table : transfer_.tables) {
      if (table.name == "nodes") {
        // Parents come first so that a parent's addition stands in the plan ahead of its
        // children's.
        for (const ShareRow* row : parentsFirst(table.rows)) planRow(table.name, *row);
      } else {
        for (const ShareRow& row : table.rows) planRow(table.name, row);
      }
    }
    attachOrphanedNodes();
    // The vector takes in the sender's whole context, including versions that lost or were equal,
    // so those count as seen from now on.
    plan_.mergedVector = local_.localVector.mergeMax(transfer_.context);
    dropReparentsOfUpdatedNodes();
    breakParentLoops();
    return std::move(plan_);
  }

 private:
  // The pointer leads into the local state and holds as long as that state is left unchanged; null
  // means this replica has no such row.
  const LocalRow* localRow(const std::string& table, const QString& originId) const {
    const auto tableIt = local_.rows.find(table);
    if (tableIt == local_.rows.end()) return nullptr;
    const auto it = tableIt->second.constFind(originId);
    return it == tableIt->second.cend() ? nullptr : &it.value();
  }

  const LocalTombstone* localTombstone(const std::string& table, const QString& originId) const {
    const auto tableIt = local_.tombstones.find(table);
    if (tableIt == local_.tombstones.end()) return nullptr;
    const auto it = tableIt->second.constFind(originId);
    return it == tableIt->second.cend() ? nullptr : &it.value();
  }

  void fillCommon() {
    plan_.senderParticipantId = transfer_.senderParticipantId;
    plan_.senderVector = transfer_.context;
    plan_.mapOriginId = transfer_.scope.mapOriginId;
    plan_.localMapId = local_.localMapId;
    plan_.isNewMap = !local_.localMapId.has_value();
    plan_.wholeMap = transfer_.scope.whole;
  }

  // Keyed by local id because parent_id, node_id and the edge ends in local rows hold local ids. A
  // new map has no node rows and leaves the index empty.
  void indexLocalNodes() {
    const auto nodes = local_.rows.find("nodes");
    if (nodes == local_.rows.end()) return;
    for (const LocalRow& row : nodes->second) localNodesById_.insert(row.id, &row);
  }

  // Each deletion goes through here so that the plan and the lookup sets stay in step. The
  // tombstone is given when the file carried one, and stays empty for a row that goes only because
  // its node does.
  void deleteRow(const std::string& table, const LocalRow& row, std::optional<LocalTombstone> tombstone = {}) {
    deletedOrigins_[table].insert(row.originId);
    plan_.deletes.push_back({table, row.originId, row.id, row.row, std::move(tombstone)});
    if (table == "nodes") deletedNodeIds_.insert(row.id);
  }

  void applyTombstones() {
    QHash<QString, QSet<QString>> carried;  // a row that travels with its own tombstone was put back
    for (const ShareTable& table : transfer_.tables)
      for (const ShareRow& row : table.rows)
        if (const auto origin = textOf(row, "origin_id")) carried[QString::fromStdString(table.name)].insert(*origin);
    for (const ShareTombstone& tombstone : transfer_.tombstones) {
      if (carried.value(tombstone.table).contains(tombstone.originId)) continue;
      const std::string table = tombstone.table.toStdString();
      const LocalRow* row = localRow(table, tombstone.originId);
      if (!row) continue;
      // The tombstone plays the incoming version and the local row the other, so a deletion is
      // judged by the same causal rules as an edit.
      const CausalRelation relation = relate(tombstone.stamp, row->stamp, local_.localVector, transfer_.context);
      bool remove = false;
      switch (relation) {
        case CausalRelation::incomingWins: remove = true; break;
        case CausalRelation::alreadySeen:
        case CausalRelation::localWins: break;
        case CausalRelation::concurrent:
          // A concurrent deletion counts as a conflict whoever wins; if the row stays, it counts
          // as a keep too. A tombstone already seen counts as neither.
          ++plan_.conflicts;
          remove = firstWins(tombstone.deletedAt, tombstone.stamp, row->modifiedAt, row->stamp);
          break;
      }
      if (remove) deleteRow(table, *row, LocalTombstone{tombstone.stamp, tombstone.deletedAt});
      else if (relation != CausalRelation::alreadySeen) ++plan_.keeps;
    }
  }

  // Climbs from the node past deleted ancestors; none at a loop, a missing node or a root.
  std::optional<QString> nearestSurvivingAncestor(const LocalRow& node) const {
    QSet<QString> visited;
    const LocalRow* current = &node;
    while (true) {
      const auto parent = textOf(current->row, "parent_id");
      if (!parent || visited.contains(*parent)) return std::nullopt;
      visited.insert(*parent);
      // Only a deleted parent is climbed past. With D under C, C under B and B under A, and both B
      // and C deleted, D gets A.
      if (!deletedNodeIds_.contains(*parent)) {
        if (!localNodesById_.contains(*parent)) return std::nullopt;
        return *parent;
      }
      current = localNodesById_.value(*parent);
      if (!current) return std::nullopt;
    }
  }

  // Takes local rows along with the nodes they refer to. The break matters for an edge with both
  // ends deleted, which would otherwise be planned for deletion twice.
  void deleteLocalRowsPointingAtDeletedNodes(const std::string& table, std::initializer_list<const char*> columns) {
    const auto rows = local_.rows.find(table);
    if (rows == local_.rows.end()) return;
    for (const LocalRow& row : rows->second) {
      if (deletedOrigins_[table].contains(row.originId)) continue;
      for (const char* column : columns) {
        const auto target = textOf(row.row, column);
        if (target && deletedNodeIds_.contains(*target)) {
          deleteRow(table, row);
          break;
        }
      }
    }
  }

  void followDeletedNodes() {
    for (const QString& id : QSet<QString>(deletedNodeIds_)) {
      const LocalRow* node = localNodesById_.value(id);
      const auto ancestor = nearestSurvivingAncestor(*node);
      // Both sides of the entry are origin ids, since it is applied to file rows. An entry with an
      // empty value means the child becomes a root, which differs from having no entry, so readers
      // test with contains first.
      parentRetarget_.insert(node->originId, ancestor ? std::optional(localNodesById_.value(*ancestor)->originId)
                                                      : std::nullopt);
      deletedNodeOrigins_.insert(node->originId);
    }
    deleteLocalRowsPointingAtDeletedNodes("ai_contributions", {"node_id"});
    deleteLocalRowsPointingAtDeletedNodes("node_chat_messages", {"node_id"});
    deleteLocalRowsPointingAtDeletedNodes("edges", {"source_id", "target_id"});
    // Only surviving direct children of a deleted node move; deeper descendants keep their own
    // parents and travel along. These moves hold local ids for the parents, unlike the retarget
    // map.
    for (const LocalRow* node : localNodesById_) {
      if (deletedNodeIds_.contains(node->id)) continue;
      const auto parent = textOf(node->row, "parent_id");
      if (!parent || !deletedNodeIds_.contains(*parent)) continue;
      plan_.reparents.push_back({node->originId, node->id, *parent, nearestSurvivingAncestor(*node)});
    }
  }

  // The counterpart of the local sweep for file rows, which name their nodes by origin id. Without
  // it, an edge or message could be added for a node this plan deletes.
  bool pointsAtDeletedNode(const std::string& table, const ShareRow& row) const {
    if (deletedNodeOrigins_.isEmpty()) return false;
    auto deleted = [&](const char* column) {
      const auto target = textOf(row, column);
      return target && deletedNodeOrigins_.contains(*target);
    };
    if (table == "ai_contributions" || table == "node_chat_messages") return deleted("node_id");
    if (table == "edges") return deleted("source_id") || deleted("target_id");
    return false;
  }

  void planRow(const std::string& table, const ShareRow& original) {
    const auto origin = textOf(original, "origin_id");
    if (!origin) return;
    // A file row carrying its own tombstone is not deleted by it, so the first test catches rows
    // removed because the local version pointed at a deleted node.
    if (deletedOrigins_[table].contains(*origin) || pointsAtDeletedNode(table, original)) return;
    // Copied only when its parent changes or it is kept in the plan: most rows are already seen.
    std::optional<ShareRow> retargeted;
    if (table == "nodes") {
      const auto parent = textOf(original, "parent_id");
      if (parent && parentRetarget_.contains(*parent)) {
        // If the file places N under P, and P is deleted while its parent G survives, N is planned
        // under G.
        const auto target = parentRetarget_.value(*parent);
        retargeted = original;
        (*retargeted)["parent_id"] = target ? nlohmann::json(target->toStdString()) : nlohmann::json(nullptr);
      }
    }
    const ShareRow& incoming = retargeted ? *retargeted : original;
    const VersionStamp stamp = incomingStampOf(incoming, transfer_.senderParticipantId);
    const LocalRow* local = localRow(table, *origin);
    // Every row of a new map takes this path, as there is no local row to compare with.
    if (!local) {
      planAddition(table, *origin, incoming, stamp);
      return;
    }
    if (isWrittenOnce(table)) return;
    const CausalRelation relation = relate(stamp, local->stamp, local_.localVector, transfer_.context);
    // A version already seen is skipped whatever it holds; only the others need their contents
    // compared, which spares the key of almost every row of a file from a copy in regular touch.
    if (relation == CausalRelation::alreadySeen) return;
    // Equal contents end here, ahead of the counting, so two sides that made the same edit raise
    // no conflict.
    if (rowContentKey(incoming) == rowContentKey(local->row)) return;
    switch (relation) {
      case CausalRelation::alreadySeen: return;
      case CausalRelation::incomingWins: break;
      case CausalRelation::localWins: ++plan_.keeps; return;
      case CausalRelation::concurrent: {
        ++plan_.conflicts;
        const bool wins = decidedByStampAlone(table)
                              ? stampIsGreater(stamp, local->stamp)
                              : firstWins(modifiedAtOf(incoming).value_or(transfer_.exportedAt), stamp,
                                          local->modifiedAt, local->stamp);
        if (!wins) {
          ++plan_.keeps;
          return;
        }
        break;
      }
    }
    // The local row goes along as the earlier version of the update.
    plan_.updates.push_back({table, *origin, incoming, local->row, false});
  }

  // A row this replica deleted comes back only with a version its deletion had not seen, and when
  // concurrent only by the rule a tombstone uses against a row, mirrored.
  void planAddition(const std::string& table, const QString& origin, const ShareRow& incoming, const VersionStamp& stamp) {
    // Without a local deletion record there is nothing to weigh, and the row is added directly.
    const LocalTombstone* tombstone = localTombstone(table, origin);
    if (tombstone) {
      switch (relate(stamp, tombstone->stamp, local_.localVector, transfer_.context)) {
        case CausalRelation::alreadySeen: return;
        case CausalRelation::localWins: ++plan_.keeps; return;
        case CausalRelation::incomingWins: break;
        case CausalRelation::concurrent:
          ++plan_.conflicts;
          // A row with no edit time counts as of 1970 here, so a deletion with any later date
          // stands against it.
          if (!firstWins(modifiedAtOf(incoming).value_or(epoch()), stamp, tombstone->deletedAt, tombstone->stamp)) {
            ++plan_.keeps;
            return;
          }
          break;
      }
    }
    // The last flag tells whether the addition revives a row that has a local deletion record.
    plan_.adds.push_back({table, origin, incoming, std::nullopt, tombstone != nullptr});
  }

  // Origin ids of the nodes the merged map holds.
  QSet<QString> survivingNodeOrigins() const {
    // Updates need no pass of their own: an updated node is already among the local ones.
    QSet<QString> origins;
    for (const LocalRow* node : localNodesById_)
      if (!deletedNodeIds_.contains(node->id)) origins.insert(node->originId);
    for (const RowChange& change : plan_.adds)
      if (change.table == "nodes") origins.insert(change.originId);
    return origins;
  }

  std::optional<QString> localOriginOfNode(const QString& localId) const {
    const LocalRow* node = localNodesById_.value(localId);
    return node ? std::optional(node->originId) : std::nullopt;
  }

  // The root's origin id of the sheet of that origin, from the file or else from this replica.
  std::optional<QString> rootOfSheet(const std::optional<QString>& sheetOrigin) const {
    if (!sheetOrigin) return std::nullopt;
    // A sheet found in the file settles the answer even when it names no root; the local sheet is
    // asked only when the file lacks it. The file's root is an origin id already, the local one
    // has to be translated.
    if (const auto* sheets = transfer_.rowsOf("sheets"))
      for (const ShareRow& sheet : *sheets)
        if (textOf(sheet, "origin_id") == sheetOrigin) return textOf(sheet, "root_node_id");
    if (const LocalRow* sheet = localRow("sheets", *sheetOrigin))
      if (const auto root = textOf(sheet->row, "root_node_id")) return localOriginOfNode(*root);
    return std::nullopt;
  }

  // An incoming node whose parent the merged map lacks (this replica deleted it and keeps it
  // deleted) climbs the file's own chain to the nearest ancestor that survives, else its sheet's
  // root: where the deleting side's planner puts the same node.
  void attachOrphanedNodes() {
    const auto* incomingNodes = transfer_.rowsOf("nodes");
    if (!incomingNodes) return;
    QHash<QString, const ShareRow*> incomingByOrigin;
    for (const ShareRow& row : *incomingNodes)
      if (const auto origin = textOf(row, "origin_id")) incomingByOrigin.insert(*origin, &row);
    const QSet<QString> surviving = survivingNodeOrigins();
    auto attach = [&](RowChange& change) {
      if (change.table != "nodes") return;
      const ShareRow* original = incomingByOrigin.value(change.originId);
      // A node that is a root in the file stays one. The original row is consulted because planRow
      // may already have replaced the parent in the plan's copy.
      if (!original || !textOf(*original, "parent_id")) return;
      const auto parent = textOf(change.incoming, "parent_id");
      if (parent && surviving.contains(*parent)) return;
      std::optional<QString> ancestor;
      // Starting with the node's own id ends the climb when the file's chain leads back to it.
      // With N under P under G, where P stays deleted here and G survives, the climb passes P and
      // stops at G.
      QSet<QString> visited{change.originId};
      std::optional<QString> current = textOf(*original, "parent_id");
      while (current && !visited.contains(*current)) {
        if (surviving.contains(*current)) {
          ancestor = current;
          break;
        }
        visited.insert(*current);
        const ShareRow* row = incomingByOrigin.value(*current);
        current = row ? textOf(*row, "parent_id") : std::nullopt;
      }
      if (!ancestor) ancestor = rootOfSheet(textOf(change.incoming, "sheet_id"));
      // The sheet's root may be this very node; it then gets no parent rather than itself.
      if (ancestor == change.originId) ancestor.reset();
      change.incoming["parent_id"] = ancestor ? nlohmann::json(ancestor->toStdString()) : nlohmann::json(nullptr);
    };
    for (RowChange& change : plan_.adds) attach(change);
    for (RowChange& change : plan_.updates) attach(change);
  }

  // An update brings its own parent_id, already checked by the orphan step, so a separate move for
  // that node would compete with it.
  void dropReparentsOfUpdatedNodes() {
    QSet<QString> updated;
    for (const RowChange& change : plan_.updates)
      if (change.table == "nodes") updated.insert(change.originId);
    std::erase_if(plan_.reparents, [&](const Reparent& r) { return updated.contains(r.originId); });
  }

  struct MergedNode {
    std::optional<QString> parent;
    std::optional<QString> root;
  };

  // Each merged node's parent and its sheet's root, by origin id.
  QHash<QString, MergedNode> mergedNodes() const {
    QHash<QString, MergedNode> nodes;
    QHash<QString, std::optional<QString>> reparented;
    // Moves store local ids, while the merged tree is keyed by origin id, hence the translation.
    for (const Reparent& r : plan_.reparents)
      reparented.insert(r.originId, r.newParentId ? localOriginOfNode(*r.newParentId) : std::nullopt);
    QHash<QString, QString> sheetOriginById;
    if (const auto sheets = local_.rows.find("sheets"); sheets != local_.rows.end())
      for (const LocalRow& sheet : sheets->second) sheetOriginById.insert(sheet.id, sheet.originId);
    for (const LocalRow* node : localNodesById_) {
      if (deletedNodeIds_.contains(node->id)) continue;
      const auto parent = textOf(node->row, "parent_id");
      MergedNode merged;
      // A planned move overrides the stored parent even when it leads to none, so presence is
      // tested rather than the value.
      merged.parent = reparented.contains(node->originId) ? reparented.value(node->originId)
                      : parent                            ? localOriginOfNode(*parent)
                                                          : std::nullopt;
      const auto sheet = textOf(node->row, "sheet_id");
      if (sheet && sheetOriginById.contains(*sheet)) merged.root = rootOfSheet(sheetOriginById.value(*sheet));
      nodes.insert(node->originId, merged);
    }
    // Inserted last so that an update replaces the entry of its local node.
    for (const auto* changes : {&plan_.adds, &plan_.updates})
      for (const RowChange& change : *changes)
        if (change.table == "nodes")
          nodes.insert(change.originId,
                       {textOf(change.incoming, "parent_id"), rootOfSheet(textOf(change.incoming, "sheet_id"))});
    return nodes;
  }

  // Moves made on each side apart can close a loop together; its least origin id goes under its
  // sheet's root, which both replicas pick alike from the same merged tree.
  void breakParentLoops() {
    if (localNodesById_.isEmpty()) return;
    QHash<QString, MergedNode> nodes = mergedNodes();
    QHash<QString, int> state;  // 1 on the current walk, 2 settled
    for (auto start = nodes.cbegin(); start != nodes.cend(); ++start) {
      if (state.value(start.key())) continue;
      QStringList walk;
      std::optional<QString> current = start.key();
      // Follows parents until the tree ends or a node with a state is met. State 1 means the walk
      // has closed on itself; state 2 means it ran into ground covered by an earlier walk, whose
      // loop, if there was one, is already recorded.
      while (current && nodes.contains(*current) && !state.value(*current)) {
        state.insert(*current, 1);
        walk.append(*current);
        current = nodes.value(*current).parent;
      }
      if (current && state.value(*current) == 1) {
        // Cuts off the tail that leads into the loop. From T under X, X under Y and Y under X, the
        // walk is T, X, Y and the loop X, Y, so X moves under its sheet's root. Taking the least
        // id makes the choice independent of where the walk began.
        const QStringList loop = walk.mid(walk.indexOf(*current));
        const QString least = *std::min_element(loop.cbegin(), loop.cend());
        plan_.loopBreaks.push_back({least, nodes.value(least).root});
      }
      for (const QString& origin : walk) state.insert(origin, 2);
    }
    // Hash order can differ from run to run; sorting gives the same plan for the same input.
    std::sort(plan_.loopBreaks.begin(), plan_.loopBreaks.end(),
              [](const LoopBreak& a, const LoopBreak& b) { return a.originId < b.originId; });
  }

  // Both inputs are held by reference, and the node index points into the local rows, so they must
  // outlive the planner and stay unchanged while it runs.
  const ShareTransfer& transfer_;
  const LocalShareState& local_;
  MergePlan plan_;
  QHash<QString, const LocalRow*> localNodesById_;
  // Local ids here, origin ids in the next set: the first is matched against local rows, the
  // second against file rows.
  QSet<QString> deletedNodeIds_;
  QSet<QString> deletedNodeOrigins_;
  std::map<std::string, QSet<QString>> deletedOrigins_;
  QHash<QString, std::optional<QString>> parentRetarget_;
};

} // namespace

QString refusalReasonText(RefusalReason reason) {
  switch (reason) {
    case RefusalReason::senderForgotDeletions: return QStringLiteral("RefusalReason.senderForgotDeletions");
  }
  return {};
}

// Kept rows and conflicts count as something to report, even when no row would change; warnings do
// not count.
bool MergePlan::isNothingToDo() const {
  return !refusal && adds.empty() && updates.empty() && deletes.empty() && keeps == 0 && conflicts == 0;
}

// Additions alone pass, since they replace and remove no local row, but a single warning is enough
// to ask for a review.
bool MergePlan::needsNoReview() const {
  return !refusal && updates.empty() && deletes.empty() && keeps == 0 && conflicts == 0 && warnings.isEmpty();
}

// Two rows get the same key when they agree in every column outside the list, so a newer stamp or
// edit time alone is no difference. A row with title A, id 7 and rev_counter 3 gives
// [["title","A"]].
std::string rowContentKey(const ShareRow& row) {
  static constexpr std::array<std::string_view, 9> leftOut{"rev_author",   "rev_counter",      "ext_json",
                                                           "modified_at",  "id",               "participant_id",
                                                           "rev_counter_next", "shared_at",    "tombstone_horizon"};
  // Holds views and pointers into the row instead of copies, which stay valid because the row
  // outlives this call.
  std::vector<std::pair<std::string_view, const ShareRow*>> columns;
  columns.reserve(row.size());
  for (auto it = row.begin(); it != row.end(); ++it)
    if (std::find(leftOut.begin(), leftOut.end(), it.key()) == leftOut.end()) columns.emplace_back(it.key(), &it.value());
  // Sorted, so a row read from the database and one read from a file compare whatever their order.
  std::sort(columns.begin(), columns.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // Written straight out rather than built as a document first: every incoming and local row is
  // keyed. A stored and a JSON integer differ in signedness only, which the text does not show.
  std::string key = "[";
  for (const auto& [column, value] : columns) {
    if (key.size() > 1) key += ',';
    key += '[';
    // Dumping the column name quotes and escapes it, so the boundary between name and value stays
    // unambiguous.
    key += ShareRow(column).dump();
    key += ',';
    key += value->dump();
    key += ']';
  }
  key += ']';
  return key;
}

// The planner lives only for this expression, so its references to the arguments cannot outlast
// them.
MergePlan mergeTransfer(const ShareTransfer& transfer, const LocalShareState& local) {
  return Planner(transfer, local).run();
}

} // namespace corvane
