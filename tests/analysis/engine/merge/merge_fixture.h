#pragma once

#include "commands_fixture.h"
#include "merge_nodes.h"

#include "ai/map/apply/edit_batch.h"
#include "analysis/engine/merge/analysed_tree.h"
#include "analysis/engine/merge/expansion_merge.h"
#include "model/node_measurer.h"

namespace corvane::test {

inline const QString kRunId = QStringLiteral("run-2");
inline const QString kRunAt = QStringLiteral("2027-01-01T00:00:00.000Z");

// A node an earlier run wrote under a parent of that identity: its title, one paragraph per
// detail entry, its attributes and the hashes of what it wrote.
MapNode writtenNode(const QString& id, const QString& parentId, const QString& key, const QString& title,
                    const QStringList& paragraphs, const QString& parentIdentity, qint64 createdSecond = 1);
// The same attribute list with `key` set to `value`, or removed for none.
void setAttribute(MapNode& node, const QString& key, const std::optional<QString>& value);

// Map "c" with sheet "sc" on the commands fixture's database: the root "R" (key "root"), "X" (key
// "app", the node expanded) and "Y" (key "app.other") under it, and the nodes a case adds.
class MergeFixture : public CommandsFixture {
 protected:
  void insertSheet(const QList<MapNode>& extra);
  AnalysedTree tree();
  ExpansionMerge merge(const std::vector<ProposedChild>& proposals, const QString& expandedId = QStringLiteral("X"));
  // Moves first, one reparent each, then the edits and attributes as one batch without history.
  EditBatchOutcome apply(const ExpansionMerge& merge);
  QList<MapNode> sheet() { return document("c").nodes; }
  // The node of the sheet with that id, or, for "key:<k>", the first with that analysis key.
  std::optional<MapNode> find(const QString& reference);

  NodeMeasurer measurer;
};

// The plan as lines: edits, attribute updates, moves, then the summary.
QStringList describe(const ExpansionMerge& merge);

} // namespace corvane::test
