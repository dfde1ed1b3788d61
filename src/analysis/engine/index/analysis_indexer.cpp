/*
 * Runs at most one indexing job per map and lets later requests for that map join it. indexMap
 * either marks the running job as asked again or registers a new one and starts runJob, and both
 * kinds of caller wait on the same promise. runJob drives passesOf, which repeats indexMapNodes
 * until a pass brings no further request or does not end done. The job table, the flags and the
 * shared progress are reached through Core, which each job holds. Nothing here takes a lock, so
 * calls and callbacks must stay on one thread.
 */
#include "analysis/engine/index/analysis_indexer.h"

#include "ai/providers/jobs/ai_job_registry.h"
#include "app/log/fire_and_forget.h"
#include "articles/search/embedding_progress.h"

#include <QCoroFuture>
#include <QFuture>
#include <QHash>
#include <QPromise>

#include <optional>

namespace corvane {

namespace {

// One map's job: what its first request asked, and whether the map was asked for again since
// its pass began.
struct Job {
  QString mapId;
  IndexProgress progress;
  IndexCancelCheck cancelled;
  bool askedAgain = false;
  bool reported = false; // the first report decided whether the job shows in the shared progress
  // Empty when the shared progress was busy at the first report. The job then never shows there,
  // and cancelling that progress does not stop it.
  std::optional<EmbeddingProgressToken> token;
  QPromise<AnalysisIndexResult> promise;
};

} // namespace

struct AnalysisIndexer::Core {
  explicit Core(AnalysisIndexerServices s) : services(std::move(s)) {}

  // Jobs hold the core and may outlast the indexer, so what these references point to must live
  // until the last job has ended.
  AnalysisIndexerServices services;
  bool disposed = false;
  QHash<QString, std::shared_ptr<Job>> jobs;

  // The job still holds the shared progress: no task started it after the job did.
  bool showsProgress(const Job& job) const { return job.token && services.progress.holder() == *job.token; }
  bool cancelledByUser(const Job& job) const {
    return showsProgress(job) && services.progress.value().phase == EmbeddingTaskPhase::canceled;
  }
};

namespace {

using Core = AnalysisIndexer::Core;

// Built outside the coroutine so the captures are plain copies.
IndexProgress jobProgress(std::shared_ptr<Core> core, std::shared_ptr<Job> job) {
  return [core, job](int done, int total) {
    EmbeddingProgressNotifier& shared = core->services.progress;
    if (!job->reported) {
      job->reported = true;
      // The choice is made once per job: a later pass reports through the same token instead of
      // starting the progress anew.
      if (!shared.value().working()) job->token = shared.start(total);
    } else if (core->showsProgress(*job) && !core->cancelledByUser(*job)) {
      shared.indexing(done, total);
    }
    if (job->progress) job->progress(done, total);
  };
}

IndexCancelCheck jobCancelCheck(std::shared_ptr<Core> core, std::shared_ptr<Job> job) {
  return [core, job] {
    // Disposal is tested first, so a disposed indexer answers without calling the caller's check
    // or reading the services.
    return core->disposed || (job->cancelled && job->cancelled()) ||
           core->services.jobs.current().kind == AiActivityKind::analysis || core->cancelledByUser(*job);
  };
}

// The shared progress, when the job still shows there, ends as the job did.
void endProgress(const Core& core, const Job& job, AnalysisIndexEnd end) {
  if (!core.showsProgress(job)) return;
  EmbeddingProgressNotifier& shared = core.services.progress;
  switch (end) {
    case AnalysisIndexEnd::done:
      shared.finish();
      break;
    case AnalysisIndexEnd::skipped:
      // After a user's cancel the phase is already canceled; only a skip with another cause has to
      // cancel here.
      if (shared.value().phase != EmbeddingTaskPhase::canceled) shared.cancel();
      break;
    case AnalysisIndexEnd::failed:
      shared.fail(QStringLiteral("Indexing for search failed"));
      break;
  }
}

QCoro::Task<AnalysisIndexResult> passesOf(std::shared_ptr<Core> core, std::shared_ptr<Job> job) {
  QCoro::Task<QString> choosing = configuredEmbeddingModel(core->services.aiSettings, core->services.settings);
  const QString model = co_await choosing;
  const IndexProgress progress = jobProgress(core, job);
  const IndexCancelCheck cancelled = jobCancelCheck(core, job);
  AnalysisIndexResult sum;
  for (;;) {
    // Cleared before the pass, not after it, so a request arriving while the pass runs survives
    // until the test below.
    job->askedAgain = false;
    const MapIndexServices services{core->services.database, core->services.queueOf(job->mapId), core->services.settings,
                                    core->services.index, core->services.createEmbedder};
    QCoro::Task<AnalysisIndexResult> passing = indexMapNodes(services, job->mapId, model, progress, cancelled);
    const AnalysisIndexResult pass = co_await passing;
    // Counts add up while the end is the latest pass's: 5 of 5 done, then 1 of 2 skipped, gives
    // skipped with 6 of 7.
    sum = {pass.end, sum.indexed + pass.indexed, sum.total + pass.total};
    if (pass.end != AnalysisIndexEnd::done || !job->askedAgain) break;
  }
  endProgress(*core, *job, sum.end);
  co_return sum;
}

QCoro::Task<> runJob(std::shared_ptr<Core> core, std::shared_ptr<Job> job) {
  std::optional<AnalysisIndexResult> result;
  std::exception_ptr failure;
  try {
    QCoro::Task<AnalysisIndexResult> running = passesOf(core, job);
    result = co_await running;
  } catch (...) {
    // Kept instead of handled here, so that success and failure both leave the job table before
    // anyone hears the answer. On success passesOf has already ended the shared progress.
    failure = std::current_exception();
  }
  // Forgotten first: a request that hears the answer may ask again at once.
  core->jobs.remove(job->mapId);
  if (failure) {
    endProgress(*core, *job, AnalysisIndexEnd::failed);
    job->promise.setException(failure);
  } else {
    job->promise.addResult(*result);
  }
  job->promise.finish();
}

} // namespace

AnalysisIndexer::AnalysisIndexer(AnalysisIndexerServices services) : core_(std::make_shared<Core>(std::move(services))) {}

AnalysisIndexer::~AnalysisIndexer() { dispose(); }

void AnalysisIndexer::dispose() { core_->disposed = true; }

bool AnalysisIndexer::isIndexing(const QString& mapId) const { return core_->jobs.contains(mapId); }

QCoro::Task<AnalysisIndexResult> AnalysisIndexer::indexMap(QString mapId, IndexProgress progress, IndexCancelCheck cancelled) {
  QFuture<AnalysisIndexResult> answer;
  if (const std::shared_ptr<Job> running = core_->jobs.value(mapId)) {
    running->askedAgain = true;
    answer = running->promise.future();
  } else {
    auto job = std::make_shared<Job>();
    job->mapId = mapId;
    job->progress = std::move(progress);
    job->cancelled = std::move(cancelled);
    job->promise.start();
    answer = job->promise.future();
    // Inserted before the job starts: a QCoro task runs at once up to its first suspension, and
    // runJob's removal must find the entry.
    core_->jobs.insert(mapId, job);
    fireAndForget(runJob(core_, std::move(job)));
  }
  co_return co_await answer;
}

} // namespace corvane
