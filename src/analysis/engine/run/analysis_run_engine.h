#pragma once

#include "ai/providers/jobs/ai_job_registry.h"
#include "analysis/engine/index/analysis_index_result.h"
#include "analysis/engine/run/analysis_progress.h"
#include "analysis/engine/run/analysis_run_loop.h"
#include "analysis/engine/run/earlier_runs.h"
#include "analysis/engine/run/evidence_stamper.h"
#include "analysis/engine/run/expansion_writer.h"
#include "analysis/engine/run/map_refresh_throttle.h"
#include "analysis/engine/run/run_node_writer.h"
#include "analysis/runs/journal/current_analysis.h"
#include "articles/grounding/shared_outcome.h"

#include <QPointer>
#include <QFuture>
#include <QSet>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class AppDatabase;
class DatabaseWorkQueue;
class MapDocumentProvider;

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
  // The open map reloads at the pace of the refresh throttle: the engine holds the map's
  // announcements in this provider and lets one through per interval; without one nothing reloads.
  QPointer<MapDocumentProvider> documents;
  std::function<std::unique_ptr<OneShotTimer>()> makeTimer = makeOneShotTimer;
  // What the progress says of a failed run, unless a write to the map failed.
  std::function<std::optional<QString>(const RunOutcome&)> failureSentence;
  // The project's source files per folder, for the folders a finished run did not reach.
  std::function<std::map<QString, int>()> sourceFilesByFolder;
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
  // Indexes the map for search once the session ended (the application's indexer); without one
  // nothing is indexed. What the pass tells the run's progress: (indexed, total) as it goes, then
  // how it ended; neither hears anything once the engine closes.
  std::function<QCoro::Task<AnalysisIndexResult>(QString mapId, IndexProgress, IndexCancelCheck)> indexMap;
  std::function<void(int indexed, int total)> indexProgress;
  std::function<void(AnalysisIndexEnd)> indexEnded;
};

// What the index pass of a session shares with its engine, which may go before the pass ends.
struct IndexPassState {
  bool closing = false;
  bool skipped = false;
  bool cancelled() const { return closing || skipped; }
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

  // The session; the stale pass runs once the end of the run is stored. The index pass starts
  // when it ends, unwaited.
  QCoro::Task<RunOutcome> start();
  void stop();
  // The one outcome of a session that several callers wait on (set by runAnalysisSession).
  const std::optional<SharedOutcome<RunOutcome>>& sharedSession() const { return sharedSession_; }
  void shareSession(SharedOutcome<RunOutcome> session) { sharedSession_ = std::move(session); }
  AnalysisProgressNotifier& progress() { return *notifier_; }
  // Every model request of the session, the digest's too.
  const QList<RequestStats>& requestStats() const { return requestStats_; }
  // Leaves the rest of the search indexing after the session out: the pass stops at its next node
  // (the run panel's Skip, and leaving the map).
  void skipIndexing();
  // Finished once the index pass the session's end started has ended (at once without one).
  QFuture<void> indexPassDone() const { return indexPass_; }
  bool mapGone() const { return mapGone_; }
  const AnalysisRunLoop& loop() const { return *loop_; }
  ExpansionWriter& writer() { return *writer_; }
  // What a request sees of the analysed tree: the map as last loaded, without its stale nodes.
  AnalysedTreeView treeView(const ExpansionTarget& target);

 signals:
  void runEvent(const corvane::RunEvent& event);

 private:
  QCoro::Task<RunOutcome> session();
  QCoro::Task<RunOutcome> walk();
  QCoro::Task<ExpansionOutcome> askCounted(ExpansionTarget target, std::shared_ptr<CancelToken> stop, QString digest,
                                           QSet<QString> known);
  QCoro::Task<DigestOutcome> digestCounted(ExpansionTarget target, std::shared_ptr<CancelToken> stop);
  void journalUnexplored(const RunOutcome& outcome);
  void submitNodeCount();
  void refreshMap();
  void releaseMap();
  std::optional<QString> failureMessage(const RunOutcome& outcome) const;
  QCoro::Task<void> writeOutcome(NodeOutcome outcome);
  std::optional<ReuseMatch> findReuse(const ExpansionTarget& target);
  QCoro::Task<void> onRunRecorded();
  void stampEvidence(const QString& key, const QStringList& paths);
  QCoro::Task<std::optional<StalePassResult>> stalePass(const RunOutcome& outcome);
  void flushJournal();
  void markMapGone();
  void setHighlight(const QSet<QString>& ids);
  void end();
  void startIndexPass();

  AppDatabase& database_;
  AnalysisEngineSetup setup_;
  std::unique_ptr<AnalysisJournal> ownJournal_;
  EarlierRuns earlier_;
  QHash<QString, EvidenceStamps> stamps_;
  std::shared_ptr<CancelToken> stop_ = CancelToken::create();
  std::unique_ptr<ExpansionWriter> writer_;
  std::unique_ptr<RunNodeWriter> journalWriter_;
  std::unique_ptr<AnalysisRunLoop> loop_;
  std::unique_ptr<MapRefreshThrottle> throttle_;
  std::unique_ptr<AnalysisProgressNotifier> notifier_;
  std::optional<SharedOutcome<RunOutcome>> sharedSession_;
  QList<RequestStats> requestStats_;
  std::optional<QString> writeFailure_;
  bool mapHeld_ = false;
  std::shared_ptr<IndexPassState> indexState_ = std::make_shared<IndexPassState>();
  QFuture<void> indexPass_;
  bool started_ = false;
  bool ended_ = false;
  bool closing_ = false;
  bool mapGone_ = false;
};

} // namespace corvane
