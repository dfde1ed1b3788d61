/*
 * Compares the proposed children of one node with what the sheet already holds and works out the
 * edits, attributes and moves that bring the two together. Each proposal is refused, added as new,
 * or reconciled with an existing node field by field. Stored hashes tell whether a field still
 * reads as an analysis left it; fields the user changed, or with no stored baseline, are kept and
 * reported. The merge changes neither the tree nor the map: it returns a plan, from which the
 * functions at the end derive counts, confirmed keys and one combined attribute list.
 */
#include "analysis/engine/merge/expansion_merge.h"

#include "analysis/engine/hashes/analysis_hash.h"
#include "analysis/engine/merge/merge_rules.h"
#include "view/canvas/analysis_marks.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace corvane {

QString enumName(RefusedReason reason) {
  switch (reason) {
    case RefusedReason::cycle: return QStringLiteral("cycle");
    case RefusedReason::repeatedInBatch: return QStringLiteral("repeatedInBatch");
    case RefusedReason::parentMissing: return QStringLiteral("parentMissing");
  }
  return {};
}

QString enumName(KeptReason reason) {
  return reason == KeptReason::userEdited ? QStringLiteral("userEdited") : QStringLiteral("noBaseline");
}

QString enumName(ReconcileField field) {
  switch (field) {
    case ReconcileField::title: return QStringLiteral("title");
    case ReconcileField::detail: return QStringLiteral("detail");
    case ReconcileField::evidence: return QStringLiteral("evidence");
    case ReconcileField::role: return QStringLiteral("role");
    case ReconcileField::parent: return QStringLiteral("parent");
    case ReconcileField::stale: return QStringLiteral("stale");
    case ReconcileField::key: return QStringLiteral("key");
    case ReconcileField::hash: return QStringLiteral("hash");
    case ReconcileField::run: return QStringLiteral("run");
  }
  return {};
}

namespace {

// The id may also be the key of a child being added, since that key is its temporary id.
MapEdit editOf(MapEditAction action, const QString& nodeId, std::optional<QString> text = std::nullopt) {
  MapEdit edit;
  edit.action = action;
  edit.nodeId = nodeId;
  edit.text = std::move(text);
  return edit;
}

MapEdit styleEdit(const QString& nodeId, const QString& role) {
  MapEdit edit = editOf(MapEditAction::setStyle, nodeId);
  edit.role = role;
  return edit;
}

// Meant for owners other than the analysis: anything but the user means there was no hash to judge
// by.
KeptReason keptReasonOf(FieldOwner owner) {
  return owner == FieldOwner::user ? KeptReason::userEdited : KeptReason::noBaseline;
}

// The expanded node and everything above it: a proposal naming one of them would hang a node
// under itself.
QSet<QString> expandedLine(const AnalysedTree& tree, const QString& expandedNodeId) {
  QSet<QString> line{expandedNodeId};
  std::optional<QString> current = tree.parentOf(expandedNodeId);
  // The check on the set ends the walk if the parents form a loop.
  while (current && !line.contains(*current)) {
    line.insert(*current);
    current = tree.parentOf(*current);
  }
  return line;
}

// Works on one expansion and is used once: the sets and the result build up during run and are not
// reset. It holds the tree by reference, so the tree must outlive it.
class Merger {
 public:
  Merger(const QString& expandedNodeId, const QString& runAt, const QString& runId, const AnalysedTree& tree)
      : expandedId_(expandedNodeId), runAt_(runAt), runId_(runId), tree_(tree) {
    if (const IndexedNode* expanded = tree.node(expandedNodeId)) expandedKey_ = expanded->key;
    // Each child this merge places or finds under the expanded node stores this hash as its parent
    // baseline. A later merge compares it with the child's actual parent to see whether the user
    // moved the child.
    expandedIdentityHash_ = analysisHash(parentIdentity(expandedKey_, expandedId_));
    merge_.parentId = expandedNodeId;
    merge_.parentKey = expandedKey_;
  }

  ExpansionMerge run(const std::vector<ProposedChild>& proposals) {
    // Without the expanded node there is nowhere to attach anything, so each proposal is refused
    // and no child is reported missing.
    if (!tree_.contains(expandedId_)) {
      for (const ProposedChild& child : proposals) merge_.summary.refused << RefusedChild{child.key, RefusedReason::parentMissing};
      return merge_;
    }
    line_ = expandedLine(tree_, expandedId_);
    for (const ProposedChild& child : proposals) {
      // The first proposal of a key decides, even if it was itself refused as a cycle.
      if (proposed_.contains(child.key)) {
        merge_.summary.refused << RefusedChild{child.key, RefusedReason::repeatedInBatch};
        continue;
      }
      proposed_.insert(child.key);
      mergeOne(child);
    }
    // This has to follow the loop, because it reads which keys were proposed and which nodes were
    // claimed.
    markMissing();
    return merge_;
  }

 private:
  void mergeOne(const ProposedChild& child) {
    // If several nodes share the key, one already under the expanded node is preferred, which
    // avoids a needless move.
    const IndexedNode* existing = tree_.nodeForKey(child.key, expandedId_);
    bool adopted = false;
    if (!existing) {
      // A keyless analysis node with exactly the same title is taken over instead of adding a twin
      // beside it. adopted_ stops two proposals with different keys and equal titles from taking
      // the same node; the second goes to the next match or becomes new.
      for (const IndexedNode* keyless : tree_.keylessChildren(expandedId_)) {
        if (keyless->title == child.title && !adopted_.contains(keyless->id)) {
          existing = keyless;
          adopted = true;
          adopted_.insert(keyless->id);
          break;
        }
      }
    }
    if (!existing) return addNew(child);
    // The lens root and the line above the expanded node must not be moved beneath it.
    if (existing->id == tree_.rootNodeId() || line_.contains(existing->id)) {
      merge_.summary.refused << RefusedChild{child.key, RefusedReason::cycle};
      return;
    }
    claimed_.insert(existing->id);
    reconcile(child, *existing, adopted);
  }

  void addNew(const ProposedChild& child) {
    merge_.summary.newKeys << child.key;
    MapEdit add;
    add.action = MapEditAction::addChild;
    add.parentId = expandedId_;
    add.text = child.title;
    // The key serves as the temporary id, so the add edit must come before the detail and style
    // edits that refer to it.
    add.tempId = child.key;
    merge_.edits << add;
    for (const QString& paragraph : proposalParagraphs(child))
      merge_.edits << editOf(MapEditAction::appendDetail, child.key, paragraph);
    if (const std::optional<QString> role = roleOfKind(child.kind)) merge_.edits << styleEdit(child.key, *role);

    // These are the baselines for later merges. The title is hashed after collapseWhitespace, as
    // reconcile also does with the stored title, so both sides are compared in the same form.
    FieldHashes hashes;
    hashes.t = analysisHash(collapseWhitespace(child.title));
    hashes.d = analysisHash(proposalDetailText(child));
    // A new node has no note; hashing the empty text records that, so a note written later can be
    // recognised as the user's.
    hashes.n = analysisHash(QString());
    hashes.p = expandedIdentityHash_;
    const QString hash = hashes.format();
    ReservedAttributeChanges attributes{{analysis_attribute::key, child.key},
                                        {analysis_attribute::runId, runId_},
                                        {analysis_attribute::runAt, runAt_}};
    if (const QStringList paths = cleanEvidence(child.evidence); !paths.isEmpty())
      attributes.append({analysis_attribute::evidence, evidenceJson(paths)});
    attributes.append({analysis_attribute::hash, hash});
    merge_.attributeUpdates.append({child.key, attributes});
    merge_.newHashes.append({child.key, hash});
  }

  void keep(const ProposedChild& child, const IndexedNode& node, ReconcileField field, KeptReason reason) {
    merge_.summary.kept << KeptField{child.key, node.id, field, reason};
  }

  // Decides each field on its own, so one node can have its detail updated while its title is
  // kept. Edits are recorded as they are found, and the attributes, the run stamp and a possible
  // move are settled at the end, once it is known whether anything changed.
  void reconcile(const ProposedChild& child, const IndexedNode& node, bool adopted) {
    QList<FieldChange> changes;
    ReservedAttributeChanges attributes;
    // Starts from the stored hashes. A kept field leaves its old hash in place, so the next merge
    // still sees the user's text as differing from the baseline.
    FieldHashes hashes = node.hashes;
    if (adopted) {
      attributes.append({analysis_attribute::key, child.key});
      changes << FieldChange{ReconcileField::key, child.key};
    }

    const QString proposedTitle = collapseWhitespace(child.title);
    const QString storedTitle = collapseWhitespace(node.title);
    if (storedTitle == proposedTitle) {
      // Equal titles renew the baseline whoever wrote the text. If the user renamed "Cart" to
      // "Basket" and the proposal now says "Basket", later proposals may rename the node again.
      hashes.t = analysisHash(proposedTitle);
    } else if (const FieldOwner owner = fieldOwner(node.hashes.t, storedTitle); owner == FieldOwner::analysis) {
      merge_.edits << editOf(MapEditAction::renameNode, node.id, child.title);
      changes << FieldChange{ReconcileField::title, child.title};
      hashes.t = analysisHash(proposedTitle);
    } else {
      keep(child, node, ReconcileField::title, keptReasonOf(owner));
    }

    // A proposal without detail says nothing about the stored one, so the existing detail stays.
    if (const QString detail = proposalDetailText(child); !detail.isEmpty()) {
      if (node.detailText == detail) {
        hashes.d = analysisHash(detail);
      } else if (const FieldOwner owner = fieldOwner(node.hashes.d, node.detailText); owner == FieldOwner::analysis) {
        const QStringList paragraphs = proposalParagraphs(child);
        // The first paragraph replaces the old detail and the rest are appended, so these edits
        // must stay in order.
        merge_.edits << editOf(MapEditAction::setDetail, node.id, paragraphs.first());
        for (qsizetype i = 1; i < paragraphs.size(); ++i)
          merge_.edits << editOf(MapEditAction::appendDetail, node.id, paragraphs[i]);
        changes << FieldChange{ReconcileField::detail, detail};
        hashes.d = analysisHash(detail);
      } else {
        keep(child, node, ReconcileField::detail, keptReasonOf(owner));
      }
    }

    // Evidence is not guarded by a hash: a difference overwrites it, and an empty list removes the
    // attribute.
    if (const QStringList paths = cleanEvidence(child.evidence); paths != node.evidence) {
      const std::optional<QString> value = paths.isEmpty() ? std::nullopt : std::optional<QString>(evidenceJson(paths));
      attributes.append({analysis_attribute::evidence, value});
      changes << FieldChange{ReconcileField::evidence, value};
    }

    if (const std::optional<QString> role = roleOfKind(child.kind); role && role != node.role) {
      // No hash is kept for the role. A style that no longer matches its role's look is taken as
      // the user's and left alone.
      if (!node.styleIsRoleLook) {
        keep(child, node, ReconcileField::role, KeptReason::userEdited);
      } else {
        merge_.edits << styleEdit(node.id, *role);
        changes << FieldChange{ReconcileField::role, *role};
      }
    }

    // Being proposed again shows that the node still holds, so the stale mark goes.
    if (node.stale) {
      attributes.append({analysis_attribute::stale, std::nullopt});
      changes << FieldChange{ReconcileField::stale, std::nullopt};
    }

    // A missing note baseline is filled in only while the note is empty. If there already is a
    // note, its origin is unknown and the baseline stays absent.
    if (!node.hashes.n && node.noteText.isEmpty()) hashes.n = analysisHash(QString());

    bool move = false;
    if (node.parentId == expandedId_) {
      hashes.p = expandedIdentityHash_;
    } else {
      // The node sits under another parent. It may follow the proposal only if that parent is
      // where an analysis put it; a place chosen by the user, or one without a baseline, is kept.
      const FieldOwner owner = fieldOwner(node.hashes.p, parentIdentity(node.parentKey, node.parentId));
      if (owner == FieldOwner::analysis)
        move = true;
      else
        keep(child, node, ReconcileField::parent, keptReasonOf(owner));
    }

    // For a node about to move, this hash still holds the old parent baseline. A caller that
    // leaves out relocations can thus write the attributes without claiming a move that did not
    // happen.
    const QString hash = hashes.format();
    if (hash != node.rawHash) {
      attributes.append({analysis_attribute::hash, hash});
      changes << FieldChange{ReconcileField::hash, hash};
    }

    // Nothing is written for an unchanged node, not even the new run id, so a repeated expansion
    // with the same answer gives no edits for it.
    if (changes.isEmpty() && !move) {
      merge_.summary.unchangedKeys << child.key;
      merge_.matched.append({child.key, node.id});
      return;
    }
    const bool fieldChanged = !changes.isEmpty();
    // The run stamp goes along with another change and is never a reason to write by itself; parts
    // that already match are omitted.
    ReservedAttributeChanges runUpdates;
    if (node.runId != runId_) runUpdates.append({analysis_attribute::runId, runId_});
    if (node.runAt != runAt_) runUpdates.append({analysis_attribute::runAt, runAt_});
    if (!runUpdates.isEmpty()) changes << FieldChange{ReconcileField::run, runId_};
    QString finalHash = hash;
    if (move) {
      FieldHashes moved = hashes;
      // The relocation carries its own hash with the new parent baseline, to be written together
      // with the move.
      moved.p = expandedIdentityHash_;
      finalHash = moved.format();
      ReservedAttributeChanges moveAttributes = runUpdates;
      moveAttributes.append({analysis_attribute::hash, finalHash});
      merge_.relocations << NodeRelocation{node.id, child.key, node.parentId, expandedId_, moveAttributes};
      changes << FieldChange{ReconcileField::parent, expandedId_};
    }
    // A node that only moves gets no entry here; its relocation holds the attributes it needs.
    if (fieldChanged) merge_.attributeUpdates.append({node.id, runUpdates + attributes});
    merge_.summary.updated << NodeUpdate{node.id, child.key, changes};
    // For a moved node this is the hash after the move, which differs from the one in
    // attributeUpdates.
    merge_.updatedHashes.append({node.id, finalHash});
    merge_.matched.append({child.key, node.id});
  }

  void markMissing() {
    // Only reports children that the proposals no longer name; no edit removes them.
    for (const IndexedNode* child : tree_.keyedChildren(expandedId_)) {
      if (claimed_.contains(child->id) || proposed_.contains(*child->key)) continue;
      // With duplicates of a key, only the oldest node on the sheet can be reported, so a key
      // appears at most once.
      if (tree_.nodeForKey(*child->key)->id == child->id) merge_.summary.missing << MissingChild{*child->key, child->id};
    }
  }

  QString expandedId_;
  QString runAt_;
  QString runId_;
  const AnalysedTree& tree_;
  std::optional<QString> expandedKey_;
  QString expandedIdentityHash_;
  QSet<QString> line_;
  QSet<QString> proposed_;
  QSet<QString> claimed_;
  QSet<QString> adopted_;
  ExpansionMerge merge_;
};

} // namespace

ExpansionMerge mergeExpansion(const std::vector<ProposedChild>& proposals, const QString& expandedNodeId,
                              const QString& runAt, const QString& runId, const AnalysedTree& tree) {
  return Merger(expandedNodeId, runAt, runId, tree).run(proposals);
}

// Gives the attributes to write when the moves are carried out as well. It works on a copy and
// leaves the merge unchanged.
ReservedAttributesByReference attributesWithRelocations(const ExpansionMerge& merge) {
  ReservedAttributesByReference merged = merge.attributeUpdates;
  for (const NodeRelocation& relocation : merge.relocations) {
    auto entry = std::find_if(merged.begin(), merged.end(), [&](const auto& item) { return item.first == relocation.nodeId; });
    if (entry == merged.end()) {
      merged.append({relocation.nodeId, relocation.attributes});
      continue;
    }
    // The relocation's value wins. A moved node with a new title has two hashes, one with the old
    // parent baseline and one with the new, and the latter must be stored.
    for (const auto& [key, value] : relocation.attributes) {
      auto same = std::find_if(entry->second.begin(), entry->second.end(), [&](const auto& change) { return change.first == key; });
      if (same == entry->second.end())
        entry->second.append({key, value});
      else
        same->second = value;
    }
  }
  return merged;
}

namespace {

// Key, evidence, hash and run changes leave the node looking as it did.
bool showsOnTheMap(ReconcileField field) {
  switch (field) {
    case ReconcileField::title:
    case ReconcileField::detail:
    case ReconcileField::role:
    case ReconcileField::parent:
    case ReconcileField::stale: return true;
    default: return false;
  }
}

} // namespace

// keptAsWritten overlaps with the other counts: a node with a kept title and an updated detail
// adds one to it and one to updated. Refused proposals are not counted.
MergeCounts mergeCounts(const MergeSummary& summary) {
  MergeCounts counts;
  counts.added = int(summary.newKeys.size());
  counts.missing = int(summary.missing.size());
  // A node can keep several fields, so nodes are gathered in a set to count each once.
  QSet<QString> keptNodes;
  for (const KeptField& kept : summary.kept) keptNodes.insert(kept.nodeId);
  counts.keptAsWritten = int(keptNodes.size());
  counts.kept = int(summary.unchangedKeys.size());
  for (const NodeUpdate& update : summary.updated) {
    const bool shows = std::any_of(update.changes.begin(), update.changes.end(),
                                   [](const FieldChange& change) { return showsOnTheMap(change.field); });
    // An update that only touches hidden attributes, such as hash and run, counts as kept.
    ++(shows ? counts.updated : counts.kept);
  }
  return counts;
}

// Lists new keys first, then updated, then unchanged ones. Refused and missing children are left
// out, and since the merge refuses repeats, no key comes twice.
QStringList confirmedKeys(const MergeSummary& summary) {
  QStringList keys = summary.newKeys;
  for (const NodeUpdate& update : summary.updated) keys << update.key;
  keys << summary.unchangedKeys;
  return keys;
}

} // namespace corvane
