/*
 * Stores a small map as an earlier analysis run would have left it, plans a merge against it and
 * carries the plan out on the test database. The nodes go in first, because the analysed tree is
 * built afresh from the stored sheet for every plan and every move. A plan changes nothing until
 * it is applied, so a case can read it as text lines, or write it and look at the sheet
 * afterwards.
 */
#include "merge_fixture.h"

#include "analysis/engine/hashes/analysis_hash.h"
#include "model/commands/reparent_nodes_command.h"
#include "model/html_subset_text.h"
#include "model/reserved_attributes.h"
#include "support/await_task.h"

namespace corvane::test {

// The hashes cover the title and detail the node carries, so a merge sees these as unedited. The
// paragraphs are joined with a space before hashing: "Reads" and "Writes" hash as "Reads Writes".
// Without paragraphs the detail stays unset and the hash is that of an empty text. For the node to
// count as unmoved, parentIdentity must be the key of the parent it sits under.
MapNode writtenNode(const QString& id, const QString& parentId, const QString& key, const QString& title,
                    const QStringList& paragraphs, const QString& parentIdentity, qint64 createdSecond) {
  MapNode node = sheetNode(id, parentId, title, {}, createdSecond);
  std::optional<QString> detail;
  for (const QString& paragraph : paragraphs) detail = appendHtmlParagraph(detail, paragraph);
  node.detailHtml = detail;
  node.attributes = {{analysis_attribute::key, key},
                     {analysis_attribute::runId, QStringLiteral("run-1")},
                     {analysis_attribute::runAt, QStringLiteral("2026-12-01T00:00:00.000Z")},
                     {analysis_attribute::hash, writtenHash(title, collapseWhitespace(paragraphs.join(' ')), parentIdentity)}};
  return node;
}

void setAttribute(MapNode& node, const QString& key, const std::optional<QString>& value) {
  node.attributes = setReservedAttributes(node.attributes, {{key, value}});
}

void MergeFixture::insertSheet(const QList<MapNode>& extra) {
  QList<MapNode> nodes{sheetNode("R", std::nullopt, "Project", {{analysis_attribute::key, "root"}}, 0),
                       writtenNode("X", "R", "app", "App", {}, "root", 0),
                       writtenNode("Y", "R", "app.other", "Other", {}, "root", 0)};
  nodes << extra;
  // sheetNode puts nodes on map "m" and sheet "s", while the fixture reads map "c" and sheet "sc",
  // so the ids are replaced before the insert, for the added nodes too.
  for (MapNode& node : nodes) {
    node.mapId = "c";
    node.sheetId = "sc";
  }
  insertMap("c", "sc", nodes);
}

AnalysedTree MergeFixture::tree() { return buildAnalysedTree(sheet(), lensInfo(AnalysisLens::architecture), "R", "sc"); }

ExpansionMerge MergeFixture::merge(const std::vector<ProposedChild>& proposals, const QString& expandedId) {
  return mergeExpansion(proposals, expandedId, kRunAt, kRunId, tree());
}

EditBatchOutcome MergeFixture::apply(const ExpansionMerge& merge) {
  // A move changes the parents the next one starts from, so the sheet and the tree are read again
  // in every round.
  for (const NodeRelocation& relocation : merge.relocations) {
    const QList<MapNode> nodes = sheet();
    const AnalysedTree before = tree();
    QStringList movedIds{relocation.nodeId};
    movedIds << before.descendants(relocation.nodeId);
    QList<MapNode> moved;
    // Gathers the subtree with the moved node first and then its descendants in the order of the
    // tree, not of the sheet.
    for (const QString& id : movedIds)
      for (const MapNode& node : nodes)
        if (node.id == id) moved << node;
    ReparentNodesCommand(store, relocation.newParentId, "R", nodes, moved).execute();
  }
  const ReservedAttributesByReference attributes = attributesWithRelocations(merge);
  // With neither edits nor attributes no batch runs, and the caller gets a default outcome.
  if (merge.edits.isEmpty() && attributes.isEmpty()) return {};
  return awaitTask(applyEditBatch(
      store, [](int) { return QStringLiteral("Analysis of project"); },
      {.edits = merge.edits, .reservedAttributes = attributes, .modelName = "model-x", .sheetId = "sc"}, document("c"),
      measurer, histories.queue("c"), nullptr));
}

std::optional<MapNode> MergeFixture::find(const QString& reference) {
  const bool byKey = reference.startsWith("key:");
  // The prefix has four characters, so "key:app.fish" looks for the key "app.fish".
  const QString wanted = byKey ? reference.mid(4) : reference;
  for (const MapNode& node : sheet())
    if (byKey ? analysisKeyOf(node) == wanted : node.id == wanted) return node;
  return std::nullopt;
}

namespace {

QString changesText(const ReservedAttributeChanges& changes) {
  QStringList parts;
  for (const auto& [key, value] : changes) parts << key + "=" + value.value_or("-");
  return parts.join(' ');
}

} // namespace

QStringList describe(const ExpansionMerge& merge) {
  QStringList lines;
  for (const MapEdit& edit : merge.edits) {
    // An edit that names no node is shown by its parent instead.
    QString line = "edit " + enumName(edit.action) + " " + edit.nodeId.value_or(edit.parentId.value_or(QString()));
    if (edit.text) line += " " + *edit.text;
    if (edit.tempId) line += " #" + *edit.tempId;
    if (edit.role) line += " role=" + *edit.role;
    lines << line;
  }
  // A dash stands for an attribute the plan removes.
  for (const auto& [reference, changes] : merge.attributeUpdates)
    for (const auto& [key, value] : changes) lines << reference + " " + key + "=" + value.value_or("-");
  // A move of N2 with key app.util from Y to X begins "move N2 app.util Y>X"; its attribute
  // changes follow.
  for (const NodeRelocation& move : merge.relocations)
    lines << "move " + move.nodeId + " " + move.key + " " + move.oldParentId.value_or("-") + ">" + move.newParentId + " " +
                 changesText(move.attributes);
  const MergeSummary& summary = merge.summary;
  for (const QString& key : summary.newKeys) lines << "new " + key;
  for (const NodeUpdate& update : summary.updated) {
    QStringList fields;
    for (const FieldChange& change : update.changes) fields << enumName(change.field);
    lines << "updated " + update.nodeId + " " + update.key + " " + fields.join(',');
  }
  for (const QString& key : summary.unchangedKeys) lines << "unchanged " + key;
  for (const KeptField& kept : summary.kept)
    lines << "kept " + kept.nodeId + " " + kept.key + " " + enumName(kept.field) + " " + enumName(kept.reason);
  for (const MissingChild& missing : summary.missing) lines << "missing " + missing.key + " " + missing.nodeId;
  for (const RefusedChild& refused : summary.refused) lines << "refused " + refused.key + " " + enumName(refused.reason);
  return lines;
}

} // namespace corvane::test
