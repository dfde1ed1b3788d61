/*
 * Writes the answers of one analysis run onto one sheet of a map and queues journal events for
 * what really changed. Each write loads the map afresh, plans against its analysed tree, sends
 * edits through applyBatch and builds events from what the applier reports back, not from what was
 * asked. nodeIdsByKey_ links the steps: writeChildren fills it, and writeMarks and later
 * expansions look their node up in it, so a parent must be known there before its children or
 * marks can be written. Once loadMap finds the map or sheet missing, mapGone_ stays set and later
 * loads give nothing.
 */
#include "analysis/engine/run/expansion_writer.h"

#include "ai/map/apply/edit_batch.h"
#include "analysis/engine/merge/expansion_merge.h"
#include "analysis/engine/merge/merge_events.h"
#include "analysis/runs/journal/run_events.h"
#include "app/log/log.h"
#include "app/log/log_fields.h"
#include "model/commands/reparent_nodes_command.h"
#include "storage/store/app_database.h"
#include "view/canvas/analysis_marks.h"

#include <utility>

namespace corvane {

namespace {

// "Analysis of shop (3 changes)"; the count is what the applier applied.
QString batchLabel(const QString& projectName, int applied) {
  // Only a count of exactly 1 drops the plural: 1 gives "1 change", 0 gives "0 changes".
  return QStringLiteral("Analysis of %1 (%2 change%3)").arg(projectName).arg(applied).arg(applied == 1 ? "" : "s");
}

// None means the node lacks the attribute, which differs from an empty value; the comparison in
// writeMarks relies on that. The first match wins if a key occurs twice.
std::optional<QString> attributeOf(const MapNode& node, const QString& key) {
  for (const NodeAttribute& attribute : node.attributes)
    if (attribute.key == key) return attribute.value;
  return std::nullopt;
}

// The pointer points into `nodes`, so the caller must keep that list alive and unchanged while
// using it.
const MapNode* nodeById(const QList<MapNode>& nodes, const QString& id) {
  for (const MapNode& node : nodes)
    if (node.id == id) return &node;
  return nullptr;
}

} // namespace

ExpansionWriter::ExpansionWriter(AppDatabase& database, DatabaseWorkQueue& queue, ExpansionWriterContext context)
    : database_(database), queue_(queue), context_(std::move(context)) {
  // The root's node exists before the run writes anything, so its key is seeded here; without it
  // the first writeChildren would find no parent and return. The id is read from context_ because
  // the parameter has been moved from.
  nodeIdsByKey_.insert(QStringLiteral("root"), context_.rootNodeId);
}

std::optional<MapDocument> ExpansionWriter::loadMap() {
  if (mapGone_) return std::nullopt;
  // The row is checked first, so loadMapDocument is only asked for a map that was there a moment
  // ago.
  const bool mapRow =
      !database_.connection().selectRows(QStringLiteral("SELECT 1 FROM maps WHERE id = ?"), {context_.mapId}).isEmpty();
  if (mapRow) {
    MapDocument document = database_.loadMapDocument(context_.mapId);
    // A map that lost this run's sheet counts as gone too, since there is nowhere left to write.
    for (const MapSheet& sheet : document.sheets)
      if (sheet.id == context_.sheetId) return document;
  }
  if (!mapGone_) Log::debug(QStringLiteral("[analysis] the map is gone; the run stops"));
  mapGone_ = true;
  return std::nullopt;
}

// The pointer refers to the cache in loaded_. Applying a batch, moving a node or finding a node
// again under another id empties that cache, so don't hold the pointer across those calls.
const LoadedMap* ExpansionWriter::currentMap() {
  if (!loaded_) {
    std::optional<MapDocument> document = loadMap();
    if (!document) return nullptr;
    // The tree is built before the document is moved into the cache, because treeOf still reads
    // it.
    AnalysedTree tree = treeOf(*document);
    loaded_ = LoadedMap{std::move(*document), std::move(tree)};
  }
  return &*loaded_;
}

AnalysedTree ExpansionWriter::treeOf(const MapDocument& document) const {
  return buildAnalysedTree(document.nodesOnSheet(context_.sheetId), context_.lens, context_.rootNodeId, context_.sheetId);
}

// The exchange leaves an empty list behind, so each queued event is handed out once.
QList<AnalysisRunEvent> ExpansionWriter::takeEvents() { return std::exchange(events_, {}); }

// A missing map gives an empty outcome, which looks the same as a batch that changed nothing; a
// caller that must tell them apart checks mapGone_ afterwards, as writeChildren does.
QCoro::Task<EditBatchOutcome> ExpansionWriter::applyBatch(MapEdits edits, ReservedAttributesByReference attributes) {
  const std::optional<MapDocument> document = loadMap();
  if (!document) co_return EditBatchOutcome{};
  NodeMeasurer measurer = context_.measurer();
  // Copied so that the label callback holds its own string and does not depend on this writer.
  const QString project = context_.projectName;
  EditBatchInput input{.edits = std::move(edits), .reservedAttributes = std::move(attributes), .modelName = context_.modelName,
                       .sheetId = context_.sheetId};
  QCoro::Task<EditBatchOutcome> applying = applyEditBatch(
      database_, [project](int applied) { return batchLabel(project, applied); }, std::move(input), *document, measurer, queue_,
      nullptr);
  EditBatchOutcome outcome = co_await applying;
  // Dropped after the await, not before: currentMap could fill the cache while the batch is under
  // way, and that copy might predate the edits.
  loaded_.reset();
  ++batches_;
  co_return outcome;
}

// Children are written before marks, and the marks compare against a map loaded after that batch.
// Both steps are separate batches, so one expansion can raise batches_ by two.
QCoro::Task<void> ExpansionWriter::writeOutcome(NodeOutcome outcome) {
  const QString key = outcome.target.key;
  // Cleared before the first return, so an outcome without child writes doesn't show the nodes of
  // the one before it.
  lastChanged_.clear();
  if (outcome.kind == NodeOutcome::Kind::reused) co_return;
  if (!outcome.proposals.empty() && outcome.kind == NodeOutcome::Kind::expanded) {
    // Only the children the queue kept reach the map.
    QSet<QString> kept;
    for (const AnalysisRunNode& child : outcome.children) kept.insert(child.key);
    // A proposal the queue did not keep still passes when its key already has a map node, so
    // existing nodes can be updated while no new node appears for a dropped child.
    std::vector<ProposedChild> proposals;
    for (const ProposedChild& child : outcome.proposals)
      if (kept.contains(child.key) || nodeIdsByKey_.contains(child.key)) proposals.push_back(child);
    QCoro::Task<void> writing = writeChildren(key, std::move(proposals));
    co_await writing;
  }
  ReservedAttributeChanges marks;
  switch (outcome.kind) {
    case NodeOutcome::Kind::expanded:
      // The value is the number of children cut: a cut of 3 writes "3", while 0 gives none, which
      // removes a mark left by an earlier, shortened expansion.
      marks.append({analysis_attribute::truncated,
                    outcome.cut > 0 ? std::optional<QString>(QString::number(outcome.cut)) : std::nullopt});
      marks.append({analysis_attribute::incomplete, std::nullopt});
      break;
    case NodeOutcome::Kind::leaf: marks.append({analysis_attribute::incomplete, std::nullopt}); break;
    case NodeOutcome::Kind::failed:
      // A failure that will be retried leaves the marks as they are; only a final one with a known
      // reason is written, with the reason's name as the value.
      if (!outcome.willRetry && outcome.failure) marks.append({analysis_attribute::incomplete, enumName(*outcome.failure)});
      break;
    case NodeOutcome::Kind::reused: break;
  }
  if (!marks.isEmpty()) {
    QCoro::Task<void> marking = writeMarks(key, std::move(marks));
    co_await marking;
  }
}

QCoro::Task<void> ExpansionWriter::writeMarks(QString key, ReservedAttributeChanges marks) {
  const std::optional<MapDocument> document = loadMap();
  const QString nodeId = nodeIdsByKey_.value(key);
  // A key without a node id is skipped quietly, whereas a known id that is no longer on the map is
  // logged below.
  if (!document || nodeId.isEmpty()) co_return;
  const MapNode* node = nodeById(document->nodes, nodeId);
  if (!node) {
    Log::warn(QStringLiteral("[analysis] a node to mark is not on the map; left unmarked"));
    co_return;
  }
  // Only what would change is written, so a node that needs nothing costs no batch.
  ReservedAttributeChanges changes;
  // Holds only attributes that had a value, so a mark missing here but present in `changes` was
  // newly added.
  AttributeValues before;
  for (const auto& [name, value] : marks) {
    // Two nones compare equal, so removing an absent mark is skipped. Going from "2" to "3" puts
    // "3" in `changes` and "2" in `before`.
    const std::optional<QString> current = attributeOf(*node, name);
    if (current == value) continue;
    changes.append({name, value});
    if (current) before.append({name, current});
  }
  if (changes.isEmpty()) co_return;
  QCoro::Task<EditBatchOutcome> applying = applyBatch({}, {{nodeId, changes}});
  const EditBatchOutcome applied = co_await applying;
  // The applier may leave the node out, so the event is queued only if it reports the node in one
  // of these sets.
  if (applied.reservedAttributeNodes.contains(nodeId) || applied.changed.contains(nodeId))
    events_.append(markedEvent(key, nodeId, changes, before));
}

QCoro::Task<void> ExpansionWriter::writeChildren(QString key, std::vector<ProposedChild> proposals) {
  std::optional<MapDocument> document = loadMap();
  const QString parentId = nodeIdsByKey_.value(key);
  if (!document || parentId.isEmpty()) co_return;
  AnalysedTree tree = treeOf(*document);
  const ExpansionMerge plan = mergeExpansion(proposals, parentId, context_.runAt, context_.runId, tree);
  // Keys confirmed by this plan gather over the whole run; stalePass adds them to the touched keys
  // it is given.
  for (const QString& seen : confirmedKeys(plan.summary)) seenKeys_.insert(seen);

  // Moves first, each on the sheet as it is then.
  for (const NodeRelocation& move : plan.relocations) {
    // The tree is rebuilt after each move, so a node planned for a move may no longer be in it.
    if (!tree.contains(move.nodeId)) continue;
    const QList<MapNode> nodes = document->nodesOnSheet(context_.sheetId);
    // The whole subtree goes along with the moved node, so the command gets the descendants as
    // well.
    QSet<QString> movedIds{move.nodeId};
    for (const QString& id : tree.descendants(move.nodeId)) movedIds.insert(id);
    QList<MapNode> moved;
    for (const MapNode& node : nodes)
      if (movedIds.contains(node.id)) moved.append(node);
    NodeMeasurer measurer = context_.measurer();
    // This changes the map at once, outside the batch, which is why the cache is dropped and the
    // document and tree are loaded again before the next move.
    ReparentNodesCommand(database_, move.newParentId, context_.rootNodeId, nodes, moved, &measurer).execute();
    loaded_.reset();
    events_.append(nodeMovedEvent(move.key, move.nodeId, move.oldParentId, move.newParentId));
    document = loadMap();
    if (!document) co_return;
    tree = treeOf(*document);
  }

  // The nodes found again keep their ids, also when the plan has nothing to write.
  for (const auto& [childKey, nodeId] : plan.matched) nodeIdsByKey_.insert(childKey, nodeId);
  // Proposals still without an id are looked up in the tree by key and parent. Ids already known
  // are left alone.
  for (const ProposedChild& child : proposals)
    if (!nodeIdsByKey_.contains(child.key))
      if (const IndexedNode* found = tree.nodeForKey(child.key, parentId)) nodeIdsByKey_.insert(child.key, found->id);

  // Taken after the moves and before the batch, so the events compare against the state the batch
  // started from.
  const QList<MapNode> before = document->nodesOnSheet(context_.sheetId);
  const ReservedAttributesByReference attributes = attributesWithRelocations(plan);
  // Moves made above have already queued their own events, so returning here loses nothing.
  if (plan.edits.isEmpty() && attributes.isEmpty()) co_return;
  QCoro::Task<EditBatchOutcome> applying = applyBatch(plan.edits, attributes);
  const EditBatchOutcome applied = co_await applying;
  // Without this check the empty outcome of a vanished map would go on to be journalled and logged
  // as an applied expansion.
  if (mapGone_) co_return;
  lastChanged_ = applied.changed + applied.created;

  const MergeEvents journalled = mergeEvents(plan, applied, before);
  // New nodes must be registered here, or a later expansion of one of these children would find no
  // parent id and write nothing.
  for (const auto& [childKey, nodeId] : journalled.createdNodes) nodeIdsByKey_.insert(childKey, nodeId);
  if (journalled.nodesAdded) events_.append(*journalled.nodesAdded);
  events_.append(journalled.nodesUpdated);
  Log::debug(QStringLiteral("[analysis] expansion applied"),
             LogFields{CountLogField(QStringLiteral("added"), journalled.createdNodes.size()),
                       CountLogField(QStringLiteral("updated"), journalled.nodesUpdated.size()),
                       CountLogField(QStringLiteral("moved"), plan.relocations.size()),
                       CountLogField(QStringLiteral("skipped"), applied.skipped.size())});
}

// Asks the database for the one node first and loads the whole map only when that fails. It may
// rebind the key to another node, so it is more than a query.
bool ExpansionWriter::isStillOnMap(const QString& key) {
  if (key == QStringLiteral("root")) return true;
  const QString nodeId = nodeIdsByKey_.value(key);
  if (nodeId.isEmpty()) return false;
  if (!database_.connection()
           .selectRows(QStringLiteral("SELECT 1 AS n FROM nodes WHERE id = ? AND sheet_id = ?"), {nodeId, context_.sheetId})
           .isEmpty())
    return true;
  // The node may have been written again under another id: find it by its key.
  const std::optional<MapDocument> document = loadMap();
  if (!document) return false;
  std::optional<QString> found;
  for (const MapNode& node : document->nodesOnSheet(context_.sheetId)) {
    if (analysisKeyOf(node) != key) continue;
    // The first node with the key is taken, but one written by this run replaces it. With an older
    // run's node A followed by this run's node B, A is found first, then B wins and the loop ends.
    if (!found || attributeOf(node, analysis_attribute::runId) == context_.runId) found = node.id;
    if (attributeOf(node, analysis_attribute::runId) == context_.runId) break;
  }
  if (!found) return false;
  nodeIdsByKey_.insert(key, *found);
  // The cached map may predate the new id, so it must be loaded again.
  loaded_.reset();
  return true;
}

// Works out which nodes to mark or unmark as stale, writes that as one batch and queues an event
// per node the applier reports. A result with no changes skips the batch but is still logged and
// returned.
QCoro::Task<std::optional<StalePassResult>> ExpansionWriter::stalePass(bool complete, QSet<QString> touchedKeys,
                                                                       QSet<QString> expandedKeys) {
  const std::optional<MapDocument> document = loadMap();
  if (!document) co_return std::nullopt;
  const AnalysedTree tree = treeOf(*document);
  const StalePassResult result =
      computeStalePass(complete, touchedKeys + seenKeys_, expandedKeys, context_.runAt, context_.runId, tree);
  if (!result.empty()) {
    // The old values have to come from the nodes as loaded before the batch; afterwards the map
    // would already show the new marks.
    const QList<MapNode> before = document->nodesOnSheet(context_.sheetId);
    QCoro::Task<EditBatchOutcome> applying = applyBatch({}, result.changes);
    const EditBatchOutcome applied = co_await applying;
    for (const auto& [nodeId, changes] : result.changes) {
      const MapNode* node = nodeById(before, nodeId);
      if (!node || !(applied.reservedAttributeNodes.contains(nodeId) || applied.changed.contains(nodeId))) continue;
      AttributeValues was;
      for (const auto& [name, value] : changes)
        if (const std::optional<QString> current = attributeOf(*node, name)) was.append({name, current});
      events_.append(markedEvent(analysisKeyOf(*node).value_or(QString()), nodeId, changes, was));
    }
  }
  LogFields fields{FlagLogField(QStringLiteral("complete"), complete), CountLogField(QStringLiteral("marked"), result.marked.size()),
                   CountLogField(QStringLiteral("unmarked"), result.unmarked.size()),
                   CountLogField(QStringLiteral("stillStale"), result.stillStale.size()),
                   CountLogField(QStringLiteral("withheld"), result.withheld.size())};
  if (result.skipped) fields.push_back(EnumLogField(QStringLiteral("skipped"), *result.skipped));
  Log::debug(QStringLiteral("[analysis] stale pass"), fields);
  co_return result;
}

} // namespace corvane
