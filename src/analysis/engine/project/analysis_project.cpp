/*
 * Prepares a project folder with one walk on a worker and shares the answer among all callers of
 * prepare. The first caller starts the walk and stores it in pending_, and later ones await the
 * same future. Whichever resumes first moves the sandbox and survey into the project, and from
 * then on a set sandbox_ means ready. The members have no lock, so calls and their resumptions
 * must stay on one thread.
 */
#include "analysis/engine/project/analysis_project.h"

#include "analysis/engine/folder/empty_file_system.h"
#include "analysis/engine/project/worker_stop_flag.h"
#include "analysis/engine/setup/analysis_models.h"

#include "app/log/errors.h"
#include "app/log/log.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>

namespace corvane {

// What the worker hands back: the answer and, when ready, the sandbox and survey to keep.
struct PreparedFolder {
  ProjectPrepareOutcome outcome;
  std::optional<ProjectSandbox> sandbox;
  std::optional<ProjectSurvey> survey;
  // Any exception other than the two folder errors, carried off the worker and rethrown to each
  // caller that awaited this walk.
  std::exception_ptr failure;
};

// Shared ownership lets callers that still wait keep their walk after pending_ has let go of it.
struct AnalysisProject::Preparation {
  QFuture<std::shared_ptr<PreparedFolder>> future;
  std::shared_ptr<std::atomic<bool>> stopped;
  bool logged = false;  // a shared refusal is logged for the first caller only
};

namespace {

// The one walk of a project's preparation. Runs on the worker: touches nothing but its own sandbox
// and the stop flag.
std::shared_ptr<PreparedFolder> prepareProjectOnce(const QString& folder, std::shared_ptr<const ProjectFileSystem> fileSystem,
                                                   const std::atomic<bool>& stopped) {
  auto prepared = std::make_shared<PreparedFolder>();
  try {
    ProjectSandbox sandbox = openProjectSandbox(folder, std::move(fileSystem));
    ProjectSurvey survey = surveyProject(sandbox, stopped);
    // Tested before the file count, because a walk stopped early may have read no files. It would
    // otherwise be reported as "empty", an answer that is kept, and the next call would not walk
    // again.
    if (stopped)
      prepared->outcome.refusal = QStringLiteral("cancelled");
    else if (survey.filesRead == 0)
      prepared->outcome.refusal = QStringLiteral("empty");
    else {
      // Sandbox and survey are filled together, and only on the path that sets no refusal. The
      // code that takes them over relies on both.
      prepared->sandbox.emplace(std::move(sandbox));
      prepared->survey.emplace(std::move(survey));
    }
  } catch (const SandboxViolation&) {
    prepared->outcome.refusal = QStringLiteral("folder");
  } catch (const FileSystemException&) {
    prepared->outcome.refusal = QStringLiteral("folder");
  } catch (...) {
    prepared->failure = std::current_exception();
  }
  return prepared;
}

void logRefusal(const QString& reason) {
  if (reason == u"cancelled")
    Log::debug(QStringLiteral("[analysis] the first walk of the project was stopped"));
  else
    Log::warn(QStringLiteral("[analysis] the project cannot be analysed"), LogFields{EnumLogField(QStringLiteral("reason"), reason)});
}

} // namespace

AnalysisProject::AnalysisProject(QString folder, std::shared_ptr<const ProjectFileSystem> fileSystem, bool hasFolder,
                                 std::int64_t readBudgetBytes, std::chrono::seconds runBudget, AnalysisLens lens,
                                 const ModelFamilyProfile* modelProfile)
    : lens_(lens),
      modelProfile_(modelProfile),
      folder_(std::move(folder)),
      fileSystem_(std::move(fileSystem)),
      hasFolder_(hasFolder),
      readBudgetBytes_(readBudgetBytes),
      runBudget_(runBudget) {}

std::shared_ptr<AnalysisProject> AnalysisProject::defaults(AnalysisLens lens) {
  using namespace std::chrono_literals;
  // With hasFolder false, prepare refuses with "folder" before any walk starts.
  return std::make_shared<AnalysisProject>(QStringLiteral("/"), std::make_shared<EmptyFileSystem>(), false,
                                           kUnknownWindowReadBudget, 600s, lens);
}

bool AnalysisProject::isSupportedModel(const std::optional<RecommendedModel>& entry) const { return isSupportedAnalysisModel(entry); }

const QSet<QString>& AnalysisProject::finishingTools() const {
  static const QSet<QString> tools{"map_add_nodes", "map_declare_leaf"};
  return tools;
}

QString AnalysisProject::name() const {
  // The resolved root replaces the chosen folder once prepared, so the name can change at that
  // point. Empty segments are skipped, so "/work/demo/" gives "demo".
  const QString& path = sandbox_ ? sandbox_->root() : folder_;
  return path.section(u'/', -1, -1, QString::SectionSkipEmpty);
}

ExpansionTarget AnalysisProject::rootEntry() const {
  const LensInfo& lens = lensInfo(lens_);
  ExpansionTarget root;
  root.key = QStringLiteral("root");
  // Needs a lens with at least one level kind.
  root.kind = lens.levelKinds.first();
  root.title = name() + QStringLiteral(" \u2014 ") + lens.label;
  return root;
}

QCoro::Task<ProjectPrepareOutcome> AnalysisProject::prepare(std::shared_ptr<CancelToken> stop) {
  if (sandbox_) co_return ProjectPrepareOutcome{};
  if (!hasFolder_ || readBudgetBytes_ < kMinimumReadBudgetBytes) {
    // A missing folder takes precedence over a small budget, so a project with both problems
    // reports "folder".
    const QString reason = hasFolder_ ? QStringLiteral("window") : QStringLiteral("folder");
    logRefusal(reason);
    co_return ProjectPrepareOutcome{reason};
  }
  if (!pending_) {
    // Only the caller about to start a walk has its token checked here. One that joins a running
    // walk waits for the shared answer, and the stop flag follows the token of the caller that
    // started it.
    if (stop && stop->isCancelled()) {
      logRefusal(QStringLiteral("cancelled"));
      co_return ProjectPrepareOutcome{QStringLiteral("cancelled")};
    }
    const std::shared_ptr<std::atomic<bool>> stopped = workerStopFlag(stop);
    auto preparation = std::make_shared<Preparation>();
    preparation->stopped = stopped;
    // The lambda copies what it needs instead of capturing this, so the worker does not touch the
    // project's members.
    preparation->future = QtConcurrent::run(
        [folder = folder_, fileSystem = fileSystem_, stopped] { return prepareProjectOnce(folder, fileSystem, *stopped); });
    // Stored before the first suspension, so a call arriving during the walk joins it instead of
    // starting a second one.
    pending_ = preparation;
  }
  // While this call is suspended, another caller may clear or replace pending_. The local copy
  // keeps the awaited walk alive and lets the comparisons below clear that walk only, not a newer
  // one.
  const std::shared_ptr<Preparation> preparation = pending_;
  QFuture<std::shared_ptr<PreparedFolder>> future = preparation->future;
  const std::shared_ptr<PreparedFolder> prepared = co_await future;
  if (prepared->failure) {
    if (pending_ == preparation) pending_.reset();
    std::rethrow_exception(prepared->failure);
  }
  // All waiting callers see the same result object, so only the first to resume may move its
  // contents out.
  if (prepared->sandbox && !sandbox_) {
    sandbox_.emplace(std::move(*prepared->sandbox));
    survey_.emplace(std::move(*prepared->survey));
    // A moved-from optional still counts as filled, so the reset marks the sandbox as taken.
    prepared->sandbox.reset();
    Log::debug(QStringLiteral("[analysis] project prepared"),
               LogFields{CountLogField(QStringLiteral("files"), survey_->filesRead),
                         CountLogField(QStringLiteral("sourceFiles"), survey_->sourceFiles),
                         FlagLogField(QStringLiteral("truncated"), survey_->truncated),
                         CountLogField(QStringLiteral("readBytes"), readBudgetBytes_)});
  }
  // Also reached by callers that resumed after another had taken the sandbox; they are ready too.
  if (sandbox_) co_return ProjectPrepareOutcome{};
  // Forget a stopped walk so that the next preparation walks again; keep any other answer.
  if (prepared->outcome.refusal == u"cancelled" && pending_ == preparation) pending_.reset();
  if (!preparation->logged) {
    preparation->logged = true;
    // Without a sandbox or an exception the worker has set a refusal, so there is a value to read.
    logRefusal(*prepared->outcome.refusal);
  }
  co_return prepared->outcome;
}

} // namespace corvane
