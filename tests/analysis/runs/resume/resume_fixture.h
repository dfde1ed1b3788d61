#pragma once

#include "analysis/engine/hashes/analysis_hash.h"
#include "analysis/engine/hashes/field_hashes.h"
#include "journal_fixture.h"
#include "view/canvas/analysis_marks.h"

namespace corvane::test {

// Map "m2" whose one sheet "m2-s" has the root "m2-root" that run "run-1" analyses, beside the
// journal fixture's map "m1".
class ResumeFixture : public JournalFixture {
 public:
  static inline const QString kRunAt = QStringLiteral("2027-01-01T00:00:00.000Z");

  // A node run "run-1" wrote under `key` (none: no key) with the text `text`, its field hashes
  // stored as the analysis stores them.
  static MapNode written(const QString& id, const QString& parentId, std::optional<QString> key, const QString& runId = "run-1",
                         const QString& text = QStringLiteral("Written")) {
    MapNode node = makeNode(id, "m2", "m2-s", parentId);
    node.text = text;
    if (key) node.attributes << NodeAttribute{analysis_attribute::key, *key};
    node.attributes << NodeAttribute{analysis_attribute::runId, runId} << NodeAttribute{analysis_attribute::hash, hashOf(text)};
    return node;
  }
  // The hash text of a node with this text and neither detail nor note.
  static QString hashOf(const QString& text) {
    FieldHashes hashes;
    hashes.t = analysisHash(collapseWhitespace(text));
    hashes.d = analysisHash(QString());
    hashes.n = analysisHash(QString());
    return hashes.format();
  }

  // Stores map "m2": its root with the run's key, id and run-at, then `nodes` in this order.
  void storeMap(const QList<MapNode>& nodes) {
    MapDocument document;
    document.id = "m2";
    document.title = "shop — Architecture";
    document.createdAt = document.modifiedAt = at(1'700'000'000);
    document.sheets.append({"m2-s", "m2", "Architecture", "m2-root", 0});
    MapNode root = makeNode("m2-root", "m2", "m2-s", std::nullopt);
    root.attributes = {{analysis_attribute::key, "root"}, {analysis_attribute::runId, "run-1"}, {analysis_attribute::runAt, kRunAt}};
    document.nodes << root << nodes;
    store.insertMapDocument(document);
  }

  // Run "run-1" of map "m2" (maximum level 2) with its root on "m2-root" and `nodes` after it.
  void storeRun(const QList<AnalysisRunNode>& nodes, const QString& runId = "run-1") {
    AnalysisRun run = runOf(runId);
    run.mapId = "m2";
    run.sheetId = "m2-s";
    run.maxLevel = 2;
    AnalysisRunNode root = rootNode();
    root.status = AnalysisNodeStatus::expanded;
    root.mapNodeId = "m2-root";
    journal.createRun(run, root);
    journal.insertRunNodes(runId, nodes, 1);
  }

  static AnalysisRunNode runNode(const QString& key, int level, AnalysisNodeStatus status, std::optional<QString> mapNodeId) {
    AnalysisRunNode node = childOf(level == 1 ? QStringLiteral("root") : key.section(u'.', 0, -2), key, level, status);
    node.mapNodeId = std::move(mapNodeId);
    return node;
  }

  void addChatMessage(const QString& nodeId) {
    db().execute("INSERT INTO node_chat_messages (id, map_id, node_id, role, content, created_at) VALUES (?, 'm2', ?, 'user', 'hi', 0)",
                 {"chat-" + nodeId, nodeId});
  }
};

} // namespace corvane::test
