#pragma once

#include "analysis/runs/journal/analysis_journal.h"
#include "analysis/runs/journal/current_analysis.h"
#include "maps/map_store_fixture.h"

namespace corvane::test {

// A map store holding the three-sheet map "m1", with a journal over it.
// Its members are public so that tables of cases can reach them.
class JournalFixture : public MapStoreFixture {
 public:
  JournalFixture();

  using MapStoreFixture::count;
  using MapStoreFixture::db;
  using MapStoreFixture::rows;
  using MapStoreFixture::statementsOf;
  using MapStoreFixture::store;
  using MapStoreFixture::value;

  // A running run of "m1" on its first sheet, started at `startedMs`.
  static AnalysisRun runOf(const QString& id, qint64 startedMs = 1'700'000'000'000,
                           std::optional<QString> sheetId = QStringLiteral("m1-s0"));
  static AnalysisRunNode rootNode();
  static AnalysisRunNode childOf(const QString& parentKey, const QString& key, int level,
                                 AnalysisNodeStatus status = AnalysisNodeStatus::pending);
  // The run created with its root.
  AnalysisRun createRun(const QString& id, qint64 startedMs = 1'700'000'000'000,
                        std::optional<QString> sheetId = QStringLiteral("m1-s0"));
  // The state column of a run.
  QString stateOf(const QString& runId);
  // Every row of the three tables, to tell that a refused write changed nothing.
  QList<QList<sql::SqlRow>> journalRows();

  AnalysisJournal journal{store};
  CurrentAnalysis current;
};

} // namespace corvane::test
