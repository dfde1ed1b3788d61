#pragma once

#include "ai/map/apply/map_edits_apply.h"
#include "ai/map/edits/map_edit.h"
#include "analysis/engine/merge/analysed_tree.h"
#include "analysis/engine/project/expansion_records.h"
#include "model/reserved_attributes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace corvane {

// Why the merge wrote nothing for a proposed child.
enum class RefusedReason { cycle, repeatedInBatch, parentMissing };
// Why the merge kept a field as the user wrote it.
enum class KeptReason { userEdited, noBaseline };
// A field of a map node that the merge reconciles, reports as changed or keeps.
enum class ReconcileField { title, detail, evidence, role, parent, stale, key, hash, run };
QString enumName(RefusedReason reason);
QString enumName(KeptReason reason);
QString enumName(ReconcileField field);

struct FieldChange {
  ReconcileField field;
  std::optional<QString> value;
  bool operator==(const FieldChange&) const = default;
};

struct NodeUpdate {
  QString nodeId;
  QString key;
  QList<FieldChange> changes;
  bool operator==(const NodeUpdate&) const = default;
};

struct KeptField {
  QString key;
  QString nodeId;
  ReconcileField field;
  KeptReason reason;
  bool operator==(const KeptField&) const = default;
};

struct MissingChild {
  QString key;
  QString nodeId;
  bool operator==(const MissingChild&) const = default;
};

struct RefusedChild {
  QString key;
  RefusedReason reason;
  bool operator==(const RefusedChild&) const = default;
};

// An existing node the merge moves under the node being expanded; its attributes go with the
// move, the hash recomputed for the new parent.
struct NodeRelocation {
  QString nodeId;
  QString key;
  std::optional<QString> oldParentId;
  QString newParentId;
  ReservedAttributeChanges attributes;
  bool operator==(const NodeRelocation&) const = default;
};

struct MergeSummary {
  QStringList newKeys;
  QList<NodeUpdate> updated;
  QStringList unchangedKeys;
  QList<KeptField> kept;
  QList<MissingChild> missing;
  QList<RefusedChild> refused;
};

// The plan for one node's proposed children, in proposal order. Attribute updates name an
// existing node by id and a new one by its key, which is also the temporary id of its addChild.
struct ExpansionMerge {
  QString parentId;
  std::optional<QString> parentKey;
  MapEdits edits;
  ReservedAttributesByReference attributeUpdates;
  QList<NodeRelocation> relocations;
  MergeSummary summary;
  // Existing nodes the proposals claimed: key and node id, in proposal order.
  QList<std::pair<QString, QString>> matched;
  // The hash text each new key is written with.
  QList<std::pair<QString, QString>> newHashes;
  // The full hash text each updated node ends with (the recomputed one for a move).
  QList<std::pair<QString, QString>> updatedHashes;
};

ExpansionMerge mergeExpansion(const std::vector<ProposedChild>& proposals, const QString& expandedNodeId,
                              const QString& runAt, const QString& runId, const AnalysedTree& tree);

// The attribute updates with each relocation's updates merged over its node's entry, so the hash
// recomputed for the move wins; a relocated node without an entry gets one.
ReservedAttributesByReference attributesWithRelocations(const ExpansionMerge& merge);

struct MergeCounts {
  int added = 0;
  int keptAsWritten = 0;  // distinct nodes with a kept field
  int missing = 0;
  int kept = 0;           // unchanged, or changed only in key, evidence, hash or run
  int updated = 0;        // a change of title, detail, role, parent or stale
  bool operator==(const MergeCounts&) const = default;
};
MergeCounts mergeCounts(const MergeSummary& summary);
// The keys the analysis found again or anew: new, updated and unchanged.
QStringList confirmedKeys(const MergeSummary& summary);

} // namespace corvane
