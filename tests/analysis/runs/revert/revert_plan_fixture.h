#pragma once

#include "analysis/runs/journal/analysis_journal.h"
#include "analysis/runs/journal/current_analysis.h"
#include "analysis/runs/journal/run_events.h"
#include "analysis/runs/revert/revert_plan.h"
#include "commands_fixture.h"

namespace corvane::test {

// The commands fixture's map "m" (root "r" with "a" > "a1" and "b") after run "run-1" of the
// project "/projects/shop/" analysed its sheet: it added "x" under "b" with the children "x1" and
// "x2", and "y" under "a1", each with the hashes of what it wrote, and the relation "rx" from "x"
// to "x1". The run started at 1,700,000,100.6 s and its nodes carry 1,700,000,100 s, the second it
// started in. The journal is the real one; the user's edits go through the map's history.
// Its members are public so that tables of cases can reach them.
class RevertPlanFixture : public CommandsFixture {
 public:
  using CommandsFixture::db;
  using CommandsFixture::history;
  using CommandsFixture::relation;
  using CommandsFixture::sheetNodes;
  using CommandsFixture::store;
  using CommandsFixture::stored;

  static inline const QString kRun = QStringLiteral("run-1");
  static constexpr qint64 kRunStartMs = 1'700'000'100'600;

  RevertPlanFixture();


  // A node as the run writes it under `parentId`: titled "Title of <key>", with the run's
  // attributes and, unless `hashed` is false, the hashes of that title.
  static MapNode analysed(const QString& id, const QString& parentId, const QString& key, bool hashed = true,
                          qint64 createdSecond = 1'700'000'100);
  // Writes the nodes into the map and their run nodes into the journal, without telling the
  // journal that they were added (as a run stopped between the two writes leaves them).
  void writeUnrecorded(const QList<MapNode>& nodes);
  // The same, then one nodesAdded event under `parentKey` naming them.
  void writeAdded(const QString& parentKey, const QString& parentId, const QList<MapNode>& nodes, const QStringList& edgeIds = {},
                  bool stackOwned = false);
  void appendEvents(const QList<AnalysisRunEvent>& events) { journal.appendEvents(kRun, events); }

  RevertPlan plan();

  AnalysisJournal journal{store};
  CurrentAnalysis current;
};

} // namespace corvane::test
