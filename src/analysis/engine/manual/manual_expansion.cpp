/*
 * Carries an extension of one analysed node from preparation to the written map.
 * prepareManualExpansion checks the run, node, folder and model and builds a ManualExpansion
 * around a requester; request asks the model and turns the outcome into an answer without writing;
 * apply plans the accepted proposals again and writes them as one batch, then journals it. Both
 * request and apply read the node afresh, since the map may change between the steps. Refusals
 * travel as values, and the owner ends the expansion with close.
 */
#include "analysis/engine/manual/manual_expansion.h"

#include "ai/map/apply/edit_batch.h"
#include "analysis/engine/manual/manual_node.h"
#include "analysis/engine/project/project_readiness.h"
#include "analysis/engine/requests/analysed_tree_view.h"
#include "analysis/engine/requests/project_request_builder.h"
#include "analysis/engine/setup/analysis_model_row.h"
#include "analysis/engine/setup/analysis_models.h"
#include "analysis/runs/journal/analysis_journal.h"
#include "app/log/log.h"
#include "app/log/log_fields.h"
#include "model/commands/undo_histories.h"
#include "runtimes/model_catalogue.h"
#include "storage/store/app_database.h"

#include <utility>

namespace corvane {
namespace {

// A null token means the work cannot be stopped.
bool stopped(const std::shared_ptr<CancelToken>& stop) { return stop && stop->isCancelled(); }

ManualExpansionRefused refused(QString message) { return ManualExpansionRefused{std::move(message)}; }

// Falls back to the model id when the catalogue has no entry or the entry has no display name.
QString catalogueName(const AiSettings& settings) {
  const std::optional<RecommendedModel> entry = runtimes::findRecommendedModel(settings.providerId, settings.model);
  return entry && !entry->displayName.isEmpty() ? entry->displayName : settings.model;
}

// The numbers follow the order of alternatives in ManualAnswer; reordering the variant without
// this switch would put wrong names in the log.
QString answerName(const ManualAnswer& answer) {
  switch (answer.index()) {
    case 0: return QStringLiteral("refused");
    case 1: return QStringLiteral("leaf");
    case 2: return QStringLiteral("stopped");
    default: return QStringLiteral("proposals");
  }
}

// The checks that need no model come first, so a missing run, node or folder is refused before the
// project is readied. A stop seen here is returned as a refusal with the startFailed text.
// Exceptions are left to prepareManualExpansion.
QCoro::Task<ManualPrepareOutcome> prepareSteps(ManualExpansionServices services, std::shared_ptr<CancelToken> stop, QString mapId,
                                               QString nodeId, QString sheetId) {
  AppDatabase& database = *services.database;
  AnalysisJournal journal(database);
  const std::optional<AnalysisRun> run = journal.manualRunOfSheet(mapId, sheetId);
  if (stopped(stop)) co_return refused(manual_text::startFailed);
  // A missing run and a perspective that names no lens end in the same refusal. Past that test a
  // lens implies a run, which is why run is dereferenced below without another check.
  const std::optional<AnalysisLens> lens = run ? lensByName(run->perspective) : std::nullopt;
  if (!lens) co_return refused(manual_text::noAnalysis);
  const LensInfo& info = lensInfo(*lens);

  // Only the refusal matters here. The node that was read is dropped, because ask and apply each
  // read it again.
  std::variant<ManualNode, QString> checked = checkManualNode(database, info, mapId, nodeId, sheetId);
  if (const QString* refusal = std::get_if<QString>(&checked)) co_return refused(*refusal);
  const bool folder =
      isFolderOnThisComputer(*services.fileSystem, run->rootPath, QStringLiteral("[analysis] the folder of a manual expansion could not be looked at"));
  // Tested before the folder's result is used, so a stop is not reported as a moved folder.
  if (stopped(stop)) co_return refused(manual_text::startFailed);
  if (!folder) co_return refused(manual_text::folderMoved);

  const AiSettings settings = services.aiSettings();
  // Without a detail the message is empty, which the caller takes as nothing to show.
  if (!settings.loaded)
    co_return refused(analysisModelStatus(settings, std::nullopt, std::nullopt, std::nullopt).detail.value_or(QString()));
  const std::optional<QString> model = defaultAnalysisModel(settings.providerId);
  if (!model) {
    const AnalysisModelRowState status = analysisModelStatus(settings, std::nullopt, std::nullopt, std::nullopt);
    co_return refused(status.detail.value_or(manual_text::startFailed));
  }

  QCoro::Task<ProjectReadiness> readying =
      readyProjectForRun({services.fileSystem, services.runtimeDrivers, services.learnedLimit}, settings, *model, *lens, run->rootPath,
                         stop, manual_text::startFailed);
  ProjectReadiness readiness = co_await readying;
  if (const QString* refusal = std::get_if<QString>(&readiness)) co_return refused(*refusal);
  const std::shared_ptr<AnalysisProject> project = std::get<ReadyProject>(readiness).project;
  // From here on the settings that came back with the ready project count, not the ones read
  // above: the requester, the session and the log all use them.
  const AiSettings runSettings = std::get<ReadyProject>(readiness).settings;

  // Manual requests carry no map-language line: the builder is the project's own.
  auto builder = std::make_shared<ProjectRequestBuilder>(project);
  auto [requester, closeRequester] = createExpansionRequester(*project, runSettings, builder, services.client(), services.clock);
  ManualSession session{*run, info, project->name(), runSettings, catalogueName(runSettings)};
  Log::debug(QStringLiteral("[analysis] manual expansion ready"),
             LogFields{EnumLogField(QStringLiteral("lens"), *lens), EnumLogField(QStringLiteral("model"), runSettings.model)});
  // The services are moved into the expansion, so whatever needs them, such as the client and the
  // clock, has to be taken before this statement.
  co_return ManualExpansionReady{std::make_shared<ManualExpansion>(std::move(services), mapId, sheetId, nodeId, std::move(session),
                                                                   project, requester, closeRequester)};
}

} // namespace

// Takes over the requester together with the function that closes it. Destroying the expansion
// does not call that function, so the owner has to call close.
ManualExpansion::ManualExpansion(ManualExpansionServices services, QString mapId, QString sheetId, QString nodeId, ManualSession session,
                                 std::shared_ptr<AnalysisProject> project, std::shared_ptr<ExpansionRequester> requester,
                                 std::function<void()> closeRequester)
    : services_(std::move(services)),
      mapId_(std::move(mapId)),
      sheetId_(std::move(sheetId)),
      nodeId_(std::move(nodeId)),
      session_(std::move(session)),
      project_(std::move(project)),
      requester_(std::move(requester)),
      closeRequester_(std::move(closeRequester)) {}

// The frame holds its own reference, so the members stay valid across the wait even if the caller
// lets go. This needs an expansion owned by a shared_ptr; otherwise shared_from_this throws.
QCoro::Task<ManualAnswer> ManualExpansion::request(std::shared_ptr<CancelToken> stop) {
  const std::shared_ptr<ManualExpansion> keep = shared_from_this();
  QCoro::Task<ManualAnswer> asking = ask(std::move(stop));
  ManualAnswer answer = co_await asking;
  co_return answer;
}

// Reads the node, asks the requester once and maps what came back to one ManualAnswer. Errors from
// the read and from the request itself become answers instead of reaching the caller.
QCoro::Task<ManualAnswer> ManualExpansion::ask(std::shared_ptr<CancelToken> stop) {
  // Declared outside the try block because the found node is used by reference through the rest of
  // the coroutine, including across the wait.
  std::optional<std::variant<ManualNode, QString>> checked;
  try {
    checked = checkManualNode(*services_.database, session_.lens, mapId_, nodeId_, sheetId_);
  } catch (...) {
    Log::error(QStringLiteral("[analysis] the node of a manual expansion could not be read"), {}, std::current_exception());
    co_return ManualRefused{manual_text::startFailed, std::nullopt};
  }
  if (const QString* refusal = std::get_if<QString>(&*checked)) co_return ManualRefused{*refusal, std::nullopt};
  const ManualNode& found = std::get<ManualNode>(*checked);

  ExpansionTarget target = manualTarget(session_, found.tree, found.node, found.level);
  const QSet<QString> known = manualKnownKeys(found.tree, found.node.id);
  // The request's view of the sheet lists the node's analysed children, so the model revisits them.
  project_->installTreeView([view = analysedTreeViewOf(&found.tree, target)](const ExpansionTarget&) { return view; });

  // Stays default-constructed when the request throws, so the log below can still read its stats.
  ExpansionOutcome outcome;
  std::exception_ptr failure;
  try {
    QCoro::Task<ExpansionOutcome> requesting = requester_->request(target, stop, session_.run.digest, known);
    outcome = co_await requesting;
  } catch (...) {
    failure = std::current_exception();
  }
  ManualAnswer answer;
  if (failure) {
    // The order of these cases matters. A thrown error is handled first, as there is no outcome to
    // read. A stop then beats whatever outcome was returned, so children that arrive after the
    // user stopped are discarded.
    answer = manualFailureOutcome(session_, ExpansionFailure::error, FailureDetail{std::nullopt, failure});
  } else if (outcome.kind == ExpansionOutcome::Kind::stopped || stopped(stop)) {
    answer = ManualStopped{};
  } else if (outcome.kind == ExpansionOutcome::Kind::leaf) {
    answer = ManualLeaf{outcome.leafReason};
  } else if (outcome.kind == ExpansionOutcome::Kind::failed) {
    // A failed outcome that names no kind is treated as a plain error.
    answer = manualFailureOutcome(session_, outcome.failure.value_or(ExpansionFailure::error), outcome.detail);
  } else {
    answer = planManualProposals(session_, found.tree, found.node, target, outcome.children);
  }
  Log::debug(QStringLiteral("[analysis] manual expansion answered"),
             LogFields{CountLogField(QStringLiteral("level"), found.level), EnumLogField(QStringLiteral("answer"), answerName(answer)),
                       CountLogField(QStringLiteral("toolCalls"), outcome.stats.toolCalls)});
  co_return answer;
}

// Writes the proposals against the map as it is now. A node that has gone or can no longer be
// extended is answered as not applied, while exceptions from the read, the plan or the batch reach
// the caller.
QCoro::Task<ManualApplyOutcome> ManualExpansion::apply(ManualProposals proposals, NodeMeasurer measurer, UndoHistory* history) {
  const std::shared_ptr<ManualExpansion> keep = shared_from_this();
  std::variant<ManualNode, QString> checked = checkManualNode(*services_.database, session_.lens, mapId_, nodeId_, sheetId_);
  if (const QString* refusal = std::get_if<QString>(&checked)) co_return ManualNotApplied{*refusal};
  const ManualNode found = std::get<ManualNode>(std::move(checked));

  // Planned anew from the children and the dropped count alone. The lists of additions, updates
  // and kept fields in the proposals are not read, so what is written can differ from what was
  // shown if the sheet changed meanwhile.
  const ManualMergePlan plan = planManualMerge(session_, found.tree, found.node, proposals.children, proposals.droppedCount);
  EditBatchInput input{.edits = plan.merge.edits, .reservedAttributes = plan.attributes, .modelName = session_.modelName,
                       .sheetId = sheetId_};
  // The first entry of a key wins: entries a to n1 and a to n2 leave a pointing at n1, where a
  // bare insert would end with n2.
  for (const AnalysedTreeEntry& entry : found.tree.entries())
    if (!input.keyAliases.contains(entry.key)) input.keyAliases.insert(entry.key, entry.nodeId);
  const QString label = manualBatchLabel(found.node.text, changedNodeCount(plan));
  // Captured before the batch, because the journal's event is made from the earlier nodes and the
  // outcome together.
  const QList<MapNode> before = found.document.nodesOnSheet(sheetId_);
  // The label is worked out beforehand from the plan, so the callback ignores the number it is
  // given.
  QCoro::Task<EditBatchOutcome> applying =
      applyEditBatch(*services_.database, [label](int) { return label; }, std::move(input),
                     found.document, measurer, services_.histories->queue(mapId_), history);
  EditBatchOutcome outcome = co_await applying;
  // Without a batch there is no undo entry to match, so nothing is journalled either.
  if (!outcome.batch) co_return ManualNotApplied{manual_text::nothingNew};

  journal(plan, outcome, before);
  Log::debug(QStringLiteral("[analysis] manual expansion applied"),
             LogFields{CountLogField(QStringLiteral("added"), outcome.createdInOrder.size()),
                       CountLogField(QStringLiteral("changed"), outcome.changed.size()),
                       CountLogField(QStringLiteral("skipped"), outcome.skipped.size())});
  co_return ManualApplied{std::move(outcome)};
}

// Appends to the run the session was prepared with, and writes nothing when the merge yields no
// event. Errors end as a warning, so apply still reports success.
void ManualExpansion::journal(const ManualMergePlan& plan, const EditBatchOutcome& outcome, const QList<MapNode>& before) {
  // The batch stays on the map and in the history whatever happens here.
  try {
    if (const std::optional<AnalysisRunEvent> event = manualExpansionEvent(plan.merge, outcome, before))
      AnalysisJournal(*services_.database).appendEvents(session_.run.id, {*event});
  } catch (...) {
    Log::warn(QStringLiteral("[analysis] the journal of a manual expansion was not written"),
              LogFields{ErrorLogField(QStringLiteral("err"), std::current_exception())});
  }
}

void ManualExpansion::close() {
  if (closed_) return;
  // Set before the call, so a close function that throws or calls back into close is not run a
  // second time.
  closed_ = true;
  try {
    if (closeRequester_) closeRequester_();
  } catch (...) {
    Log::error(QStringLiteral("[analysis] a manual expansion did not close"), {}, std::current_exception());
  }
}

// Wraps prepareSteps so that any exception is logged and becomes a refusal the user can read.
QCoro::Task<ManualPrepareOutcome> prepareManualExpansion(ManualExpansionServices services, std::shared_ptr<CancelToken> stop,
                                                         QString mapId, QString nodeId, QString sheetId) {
  try {
    QCoro::Task<ManualPrepareOutcome> preparing = prepareSteps(std::move(services), stop, mapId, nodeId, sheetId);
    ManualPrepareOutcome outcome = co_await preparing;
    co_return outcome;
  } catch (...) {
    Log::error(QStringLiteral("[analysis] a manual expansion could not be prepared"), {}, std::current_exception());
  }
  co_return refused(manual_text::startFailed);
}

} // namespace corvane
