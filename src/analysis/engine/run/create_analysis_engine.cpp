/*
 * Wires one analysis engine from a prepared project, a model client and the caller's set-up. It
 * fills the set-up with callbacks that share one requester and one request builder, then moves the
 * set-up into the engine together with a journal. Values needed from the set-up are therefore read
 * before that move. Last, the project gets a tree view that looks into the new engine without
 * owning it.
 */
#include "analysis/engine/run/create_analysis_engine.h"

#include "analysis/engine/requests/expansion_requester.h"
#include "analysis/engine/requests/project_request_builder.h"
#include "analysis/runs/journal/analysis_journal.h"

#include <QPointer>

#include <utility>

namespace corvane {

namespace {

// The parameters are taken by value because the coroutine outlives the call that starts it, and
// references to the caller's arguments could dangle once it suspends.
QCoro::Task<DigestOutcome> askDigest(std::shared_ptr<ExpansionRequester> requester, std::shared_ptr<const RequestBuilder> builder,
                                     ExpansionTarget target, std::shared_ptr<CancelToken> stop) {
  // The closure keeps its own copies of the builder and the target, so it stays valid however late
  // the requester calls it.
  RequestBuild build = [builder, target] { return builder->buildDigestRequest(target); };
  QCoro::Task<AgentRunOutcome> asking = requester->runAgent(target, std::move(build), std::move(stop), false);
  const AgentRunOutcome run = co_await asking;
  co_return readDigestOutcome(run);
}

} // namespace

std::unique_ptr<AnalysisRunEngine> createAnalysisEngine(AppDatabase& database, DatabaseWorkQueue& queue,
                                                        AnalysisEngineSource source, AnalysisEngineSetup setup) {
  const std::shared_ptr<AnalysisProject> project = source.project;
  std::shared_ptr<const RequestBuilder> builder =
      withMapLanguage(std::make_shared<ProjectRequestBuilder>(project), setup.request.language);
  // The builder is already wrapped with the map's language here, so level requests and digest
  // requests both go through the same wrapped builder.
  auto [requester, closeEvents] = createExpansionRequester(*project, source.settings, builder, source.client);

  setup.ask = [requester](ExpansionTarget target, std::shared_ptr<CancelToken> stop, QString digest, QSet<QString> known) {
    return requester->request(std::move(target), std::move(stop), std::move(digest), std::move(known));
  };
  setup.digest = [requester, builder](ExpansionTarget target, std::shared_ptr<CancelToken> stop) {
    return askDigest(requester, builder, std::move(target), std::move(stop));
  };
  setup.closeTools = closeEvents;
  const QString modelName = runModelId(source.settings, source.client->parts().catalogue);
  // Settings and model name are captured by value, so the sentence can still be made after the
  // source is gone. An outcome without a failure passes none as the failure name.
  setup.failureSentence = [settings = source.settings, modelName](const RunOutcome& outcome) {
    const std::optional<QString> failure = outcome.failure ? std::optional(enumName(*outcome.failure)) : std::nullopt;
    return corvane::failureSentence(failure, outcome.error, modelName, settings);
  };
  // An index callback already in the set-up wins over the indexer. The lambda holds a plain
  // pointer, so the indexer must live as long as the engine may call it.
  if (source.indexer && !setup.indexMap)
    setup.indexMap = [indexer = source.indexer](QString mapId, IndexProgress progress, IndexCancelCheck shouldStop) {
      return indexer->indexMap(std::move(mapId), std::move(progress), std::move(shouldStop));
    };
  // The survey is looked up at each call, not now, so one made later is still seen. Without a
  // survey the map is empty.
  setup.sourceFilesByFolder = [project] {
    const ProjectSurvey* survey = project->survey();
    return survey ? survey->sourceFilesByFolder : std::map<QString, int>{};
  };
  setup.writer = ExpansionWriterContext{.mapId = setup.request.mapId,
                                        .sheetId = setup.request.sheetId,
                                        .rootNodeId = source.rootNodeId,
                                        .runId = setup.request.runId,
                                        .runAt = analysisTimestamp(source.startedAt),
                                        .projectName = project->name(),
                                        .modelName = modelName,
                                        .lens = lensInfo(project->lens()),
                                        .measurer = std::move(source.measurer)};
  // The journal must be built before the next line, which moves the set-up away along with its
  // request and limits.
  auto journal = std::make_unique<AnalysisJournal>(database, setup.request.sheetId, setup.request.language, runLimitsOf(setup.limits));
  auto engine = std::make_unique<AnalysisRunEngine>(database, queue, std::move(journal), std::move(setup));
  // The project is shared and may outlive the engine. The QPointer turns null when the engine is
  // destroyed, and the view then falls back to one made without a tree.
  project->installTreeView([engine = QPointer<AnalysisRunEngine>(engine.get())](const ExpansionTarget& target) {
    return engine ? engine->treeView(target) : analysedTreeViewOf(nullptr, target);
  });
  return engine;
}

} // namespace corvane
