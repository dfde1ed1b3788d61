/*
 * Builds the map, runs and nodes that the journal tests start from, and reads raw table contents
 * back for them. The builders for runs and nodes only fill values in memory; createRun is the one
 * that writes them through the journal.
 */
#include "journal_fixture.h"

namespace corvane::test {

// The base class and the journal member exist before this body runs, so the store is ready to take
// the map.
JournalFixture::JournalFixture() { store.insertMapDocument(threeSheetDocument(QStringLiteral("m1"))); }

AnalysisRun JournalFixture::runOf(const QString& id, qint64 startedMs, std::optional<QString> sheetId) {
  AnalysisRun run;
  run.id = id;
  run.mapId = QStringLiteral("m1");
  run.sheetId = std::move(sheetId);
  run.rootPath = QStringLiteral("/work/project");
  run.perspective = QStringLiteral("architecture");
  run.modelId = QStringLiteral("qwen");
  run.maxLevel = 3;
  run.startedAt = QDateTime::fromMSecsSinceEpoch(startedMs);
  return run;
}

AnalysisRunNode JournalFixture::rootNode() {
  AnalysisRunNode root;
  root.key = QStringLiteral("root");
  root.kind = QStringLiteral("system");
  root.title = QStringLiteral("Project");
  return root;
}

AnalysisRunNode JournalFixture::childOf(const QString& parentKey, const QString& key, int level, AnalysisNodeStatus status) {
  AnalysisRunNode node;
  node.key = key;
  node.parentKey = parentKey;
  node.kind = QStringLiteral("layer");
  node.title = QStringLiteral("Title of ") + key;
  node.level = level;
  node.status = status;
  return node;
}

AnalysisRun JournalFixture::createRun(const QString& id, qint64 startedMs, std::optional<QString> sheetId) {
  // The caller gets back the run as it was handed to the journal, not as read from the table.
  const AnalysisRun run = runOf(id, startedMs, std::move(sheetId));
  journal.createRun(run, rootNode());
  return run;
}

QString JournalFixture::stateOf(const QString& runId) {
  // std::get throws if the column holds anything but a text.
  return std::get<QString>(value(QStringLiteral("SELECT state FROM analysis_runs WHERE id = ?"), {runId}));
}

QList<QList<sql::SqlRow>> JournalFixture::journalRows() {
  // Each query has a fixed order, so two calls can be compared directly when no row has changed.
  return {rows(QStringLiteral("SELECT * FROM analysis_runs ORDER BY id")),
          rows(QStringLiteral("SELECT * FROM analysis_run_nodes ORDER BY run_id, position")),
          rows(QStringLiteral("SELECT * FROM analysis_run_events ORDER BY seq"))};
}

} // namespace corvane::test
