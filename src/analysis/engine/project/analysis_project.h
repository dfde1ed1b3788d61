#pragma once

#include "analysis/engine/folder/project_file_system.h"
#include "analysis/engine/folder/project_sandbox.h"
#include "analysis/engine/folder/project_survey.h"
#include "analysis/engine/folder/sandbox_limits.h"
#include "analysis/engine/project/expansion_records.h"
#include "analysis/engine/setup/analysis_budget.h"
#include "analysis/engine/setup/analysis_lens.h"
#include "ai/providers/model_profile.h"
#include "platform/cancel_token.h"

#include <QFuture>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace corvane {

// Why a project cannot be analysed: "folder", "window", "cancelled" or "empty"; none when ready.
struct ProjectPrepareOutcome {
  std::optional<QString> refusal;
  bool ready() const { return !refusal; }
};

// The view of the analysed tree one request of a run sees, given by the run's engine.
using TreeViewFunction = std::function<AnalysedTreeView(const ExpansionTarget& target)>;

// The smallest per-request read budget a run can work with.
inline constexpr std::int64_t kMinimumReadBudgetBytes = 24'576;

// The set-up and state of one analysis of one folder. Its first preparation opens the sandbox and
// surveys the folder on a worker; every later or concurrent preparation shares that answer.
class AnalysisProject {
 public:
  AnalysisProject(QString folder, std::shared_ptr<const ProjectFileSystem> fileSystem, bool hasFolder,
                  std::int64_t readBudgetBytes, std::chrono::seconds runBudget,
                  AnalysisLens lens = AnalysisLens::architecture, const ModelFamilyProfile* modelProfile = nullptr);
  // The set-up that exists when no run supplies one: no folder, nothing to read, the usual limits.
  static std::shared_ptr<AnalysisProject> defaults(AnalysisLens lens = AnalysisLens::architecture);

  AnalysisLens lens() const { return lens_; }
  // The request profile of the analysis model; none in the default set-up.
  const ModelFamilyProfile* modelProfile() const { return modelProfile_; }
  std::int64_t readBudgetBytes() const { return readBudgetBytes_; }
  // Whether a catalogue model may run this analysis.
  bool isSupportedModel(const std::optional<RecommendedModel>& entry) const;
  int childrenPerNode() const { return 12; }
  std::chrono::seconds runBudget() const { return runBudget_; }
  const QSet<QString>& finishingTools() const;
  // The run's view of its analysed tree: absent until the run's engine installs it.
  const TreeViewFunction& treeView() const { return treeView_; }
  void installTreeView(TreeViewFunction view) { treeView_ = std::move(view); }
  const QString& folder() const { return folder_; }
  const ProjectFileSystem& fileSystem() const { return *fileSystem_; }
  const SandboxLimits& limits() const { return sandboxLimits(); }
  bool hasFolder() const { return hasFolder_; }
  // The last segment of the resolved folder, or of the chosen one before the first preparation.
  QString name() const;
  // The root of a run: key "root", the lens's first kind, titled with the name and the lens label.
  ExpansionTarget rootEntry() const;

  // Kept by the first successful preparation; the sandbox is charged on the UI thread only.
  ProjectSandbox* sandbox() { return sandbox_ ? &*sandbox_ : nullptr; }
  const ProjectSandbox* sandbox() const { return sandbox_ ? &*sandbox_ : nullptr; }
  const ProjectSurvey* survey() const { return survey_ ? &*survey_ : nullptr; }

  // Prepares the project once. A stop during that walk ("cancelled") is not kept, so the next
  // call walks again. Call and await on the UI thread.
  QCoro::Task<ProjectPrepareOutcome> prepare(std::shared_ptr<CancelToken> stop);

 private:
  struct Preparation;

  AnalysisLens lens_;
  const ModelFamilyProfile* modelProfile_;
  QString folder_;
  std::shared_ptr<const ProjectFileSystem> fileSystem_;
  bool hasFolder_;
  std::int64_t readBudgetBytes_;
  std::chrono::seconds runBudget_;
  TreeViewFunction treeView_;
  std::optional<ProjectSandbox> sandbox_;
  std::optional<ProjectSurvey> survey_;
  std::shared_ptr<Preparation> pending_;
};

} // namespace corvane
