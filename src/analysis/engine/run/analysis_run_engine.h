#pragma once

#include "ai/providers/jobs/ai_job_registry.h"
#include "analysis/engine/run/analysis_run_loop.h"
#include "analysis/engine/run/earlier_runs.h"
#include "analysis/engine/run/evidence_stamper.h"
#include "analysis/engine/run/expansion_writer.h"
#include "analysis/engine/run/run_node_writer.h"
#include "analysis/runs/journal/current_analysis.h"

#include <QSet>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class AppDatabase;
class DatabaseWorkQueue;

// What carrying on a stopped run starts from: its run time, the map nodes of its keys, the keys
// it left incomplete and how many nodes it knows (the actions fill it from the journal).
struct ResumePlan {
  QString runAt;
  QHash<QString, QString> nodeIdsByKey;
  QStringList incompleteKeys;
  int nodeCount = 1;
};

// Everything one session needs: where it writes, what it asks, and the screens' callbacks,
// which look at `alive` first and do nothing once the service that asked for the engine is gone.
struct AnalysisEngineSetup {
  RunRequest request;
  AnalysisLimits limits;
  ExpansionWriterContext writer;
  std::optional<AiJobLease> lease;
  std::optional<ResumePlan> resume;
  decltype(RunLoopHooks::request) ask;
  decltype(RunLoopHooks::digest) digest;
  std::function<void(const QSet<QString>&)> highlight;
  std::function<void(const QSet<QString>&)> showStaleMarks;
  std::function<void()> refreshMap;
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
  // Stamps the files each written node cites; without one nothing is stamped or reused.
  std::shared_ptr<const EvidenceStamper> stamper;
  // A run again on a sheet analysed before: what it may take over, and whether it asks
  // everything again anyway.
  QList<AnalysisRunSnapshot> earlierRuns;
  bool reanalysis = false;
  bool everything = false;
  // Closes the requests' tool session once the loop is idle at the end.
  std::function<void()> closeTools;
};

// One analysis session: runs or carries on one run into one sheet. Start, stop, end and close
// each take effect once; a map that disappears stops the session, and the run ends cancelled.
class AnalysisRunEngine : public HeldAnalysisEngine {
  Q_OBJECT

 public:
  AnalysisRunEngine(AppDatabase& database, DatabaseWorkQueue& queue, AnalysisJournal& journal, AnalysisEngineSetup setup);
  // The same over a journal of its own.
  AnalysisRunEngine(AppDatabase& database, DatabaseWorkQueue& queue, std::unique_ptr<AnalysisJournal> journal,
                    AnalysisEngineSetup setup);
  ~AnalysisRunEngine() override;

  QString runId() const override { return setup_.request.runId; }
  QString mapId() const override { return setup_.request.mapId; }
  std::optional<QString> sheetId() const override { return setup_.request.sheetId; }
  bool started() const override { return started_; }
  bool ended() const override { return ended_; }
  bool closing() const override { return closing_; }
  void close() override;

  // The session; the stale pass runs once the end of the run is stored.
  QCoro::Task<RunOutcome> start();
  void stop();
  bool mapGone() const { return mapGone_; }
  const AnalysisRunLoop& loop() const { return *loop_; }
  ExpansionWriter& writer() { return *writer_; }
  // What a request sees of the analysed tree: the map as last loaded, without its stale nodes.
  AnalysedTreeView treeView(const ExpansionTarget& target);

 signals:
  void runEvent(const corvane::RunEvent& event);

 private:
  QCoro::Task<RunOutcome> session();
  QCoro::Task<void> writeOutcome(NodeOutcome outcome);
  std::optional<ReuseMatch> findReuse(const ExpansionTarget& target);
  QCoro::Task<void> onRunRecorded();
  void stampEvidence(const QString& key, const QStringList& paths);
  QCoro::Task<std::optional<StalePassResult>> stalePass(const RunOutcome& outcome);
  void flushJournal();
  void markMapGone();
  void setHighlight(const QSet<QString>& ids);
  void end();

  AppDatabase& database_;
  AnalysisEngineSetup setup_;
  std::unique_ptr<AnalysisJournal> ownJournal_;
  EarlierRuns earlier_;
  QHash<QString, EvidenceStamps> stamps_;
  std::shared_ptr<CancelToken> stop_ = CancelToken::create();
  std::unique_ptr<ExpansionWriter> writer_;
  std::unique_ptr<RunNodeWriter> journalWriter_;
  std::unique_ptr<AnalysisRunLoop> loop_;
  std::optional<QString> writeFailure_;
  bool started_ = false;
  bool ended_ = false;
  bool closing_ = false;
  bool mapGone_ = false;
};

} // namespace corvane
