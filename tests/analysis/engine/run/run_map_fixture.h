#pragma once

#include "analysis/engine/run/analysis_run_engine.h"
#include "analysis/engine/run/expansion_writer.h"
#include "commands_fixture.h"
#include "merge_nodes.h"
#include "run_names.h"
#include "scripted_answers.h"

namespace corvane::test {

// Each analysed node by key: its title, its parent's key, its note when it has one, and every
// analysis attribute but the hash (the stamps are checked apart), sorted.
inline QMap<QString, QString> analysedShapeOf(const QList<MapNode>& nodes) {
  QHash<QString, QString> keyOfId;
  for (const MapNode& node : nodes)
    if (const auto key = analysisKeyOf(node)) keyOfId.insert(node.id, *key);
  QMap<QString, QString> shape;
  for (const MapNode& node : nodes) {
    if (!keyOfId.contains(node.id)) continue;
    QStringList attributes;
    for (const NodeAttribute& attribute : node.attributes)
      if (attribute.key.startsWith(QStringLiteral("cvx.analysis")) && attribute.key != analysis_attribute::hash)
        attributes << attribute.key.mid(12) + u'=' + attribute.value;
    attributes.sort();
    QString line = node.text + QStringLiteral(" < ") + (node.parentId ? keyOfId.value(*node.parentId) : QStringLiteral("none"));
    if (node.noteHtml) line += QStringLiteral(" note=") + *node.noteHtml;
    shape.insert(keyOfId.value(node.id), line + u' ' + attributes.join(u' '));
  }
  return shape;
}

// Map "c" whose sheet "sc" holds only the lens root "R" (key "root"), the way a run starts.
class RunMapFixture : public CommandsFixture {
 protected:
  RunMapFixture() {
    MapNode root = sheetNode("R", std::nullopt, "shop — Architecture", {{analysis_attribute::key, "root"}});
    root.mapId = "c";
    root.sheetId = "sc";
    insertMap("c", "sc", {root});
  }

  static ExpansionWriterContext writerContext(const QString& runId) { return shopWriterContext(runId); }

  // Run `runId` of the architecture lens into map "c", every question and the digest answered by
  // the script.
  static AnalysisEngineSetup scriptedSetup(std::shared_ptr<Script> script, const AnalysisLimits& limits,
                                           const QString& runId = QStringLiteral("run-1")) {
    AnalysisEngineSetup setup;
    setup.request = {.runId = runId, .rootPath = "/projects/shop", .mapId = "c", .sheetId = "sc", .lens = "architecture",
                     .modelId = "qwen3:8b", .rootKind = "system", .rootTitle = "shop — Architecture"};
    setup.limits = limits;
    setup.writer = writerContext(runId);
    setup.ask = [script](ExpansionTarget target, std::shared_ptr<CancelToken> stop, QString, QSet<QString> known) {
      return answer(script, std::move(target), std::move(stop), std::move(known));
    };
    setup.digest = [script](ExpansionTarget, std::shared_ptr<CancelToken> stop) { return digestOf(script, std::move(stop)); };
    return setup;
  }
};

} // namespace corvane::test
