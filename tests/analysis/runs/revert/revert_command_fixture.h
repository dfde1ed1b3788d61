#pragma once

#include "analysis/runs/revert/revert_plan.h"
#include "analysis/runs/revert/revert_run.h"
#include "journal_fixture.h"
#include "revert_actions.h"
#include "revert_plan_fixture.h"
#include "revert_tables.h"

namespace corvane::test {

// The plan fixture's run with the analysis actions over the map's real history: a revert is
// pushed the way the screens push it.
class RevertCommandFixture : public RevertPlanFixture {
 public:
  AnalysisActions& actions() {
    if (!actions_) actions_ = revertActions(store, histories, current, summaries, documents);
    return *actions_;
  }
  std::optional<QString> revert() { return revertRun(actions(), plan()); }
  // A later run of the map on `sheetId`, finished.
  void analyseAgain(const QString& runId = QStringLiteral("run-2"), const QString& sheetId = QStringLiteral("s")) {
    AnalysisRun run = JournalFixture::runOf(runId, kRunStartMs + 60'000, sheetId);
    run.mapId = QStringLiteral("m");
    journal.createRun(run, JournalFixture::rootNode());
    journal.endRun(runId, AnalysisRunState::finished, true, std::nullopt);
  }
  QStringList nodeIds() {
    QStringList ids;
    for (const sql::SqlRow& row : rows("SELECT id FROM nodes WHERE map_id = 'm' ORDER BY id")) ids << std::get<QString>(row.value("id"));
    return ids;
  }
  QMap<QString, QStringList> tables() { return revertedTables(db()); }
  QString stateOf(const QString& runId) {
    return std::get<QString>(value("SELECT state FROM analysis_runs WHERE id = ?", {runId}));
  }
  QStringList failures() {
    QStringList texts;
    for (const QList<QVariant>& failure : writeFailures) texts << failure.at(1).toString();
    return texts;
  }

  RunSummaryProvider summaries{store, current};

 private:
  std::unique_ptr<AnalysisActions> actions_;
};

} // namespace corvane::test
