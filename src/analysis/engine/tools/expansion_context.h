#pragma once

#include "ai/providers/tools/tool_set.h"
#include "analysis/engine/project/analysis_project.h"
#include "analysis/engine/setup/analysis_lens.h"
#include "analysis/engine/tools/code_tools.h"
#include "analysis/engine/project/expansion_records.h"

#include <QSet>

#include <memory>
#include <optional>

namespace corvane {

// What one request works with, and the one tool set ("codebase") offered to the model: the code
// tools over the prepared project and, when the request may write, the two map tools.
class ExpansionContext;
QList<ModelTool> codebaseToolList(ExpansionContext& context);

class ExpansionContext final : public ToolSet, public std::enable_shared_from_this<ExpansionContext> {
 public:
  // The lens, the model check and the limits are the project's.
  ExpansionContext(std::shared_ptr<AnalysisProject> project, ExpansionTarget target, std::shared_ptr<ExpansionResult> result,
                   QSet<QString> knownKeys, std::optional<AnalysedTreeView> treeView);

  const std::shared_ptr<AnalysisProject>& project() const { return project_; }
  const LensInfo& lens() const { return lensInfo(project_->lens()); }
  const ExpansionTarget& target() const { return target_; }
  const std::shared_ptr<ExpansionResult>& result() const { return result_; }
  const QSet<QString>& knownKeys() const { return knownKeys_; }
  const std::optional<AnalysedTreeView>& treeView() const { return treeView_; }
  // Tests set the clock the searches of this request read.
  void setSearchClock(CodeSearchClock clock) { searchClock_ = std::move(clock); }

  QString name() const override { return QStringLiteral("codebase"); }
  // Prepares the project once with the run's stop token; a refusal makes the set unavailable with
  // the refusal as its reason ("empty", "window", ...). The default set-up has no folder and goes
  // on over a file system that holds nothing.
  QCoro::Task<ToolSetReadiness> prepare(ToolRunContext context) override;
  QCoro::Task<QList<ModelTool>> tools(ToolRunContext context) override;
  SandboxPolicy policy() const override;
  qint64 readLimit() const override { return project_->readBudgetBytes(); }
  bool servesModel(const std::optional<RecommendedModel>& entry) const override { return project_->isSupportedModel(entry); }

 private:
  friend QList<ModelTool> codebaseToolList(ExpansionContext& context);
  ProjectSandbox* sandbox();

  std::shared_ptr<AnalysisProject> project_;
  ExpansionTarget target_;
  std::shared_ptr<ExpansionResult> result_;
  QSet<QString> knownKeys_;
  std::optional<AnalysedTreeView> treeView_;
  CodeSearchClock searchClock_ = coarseSteadyNow;
  std::shared_ptr<ProjectSandbox> emptySandbox_;
};

// The "codebase" set the tool-set registry holds before any analysis runs: the default set-up, a
// project with no folder over a file system that holds nothing, at its root and writing nothing.
std::shared_ptr<ExpansionContext> defaultExpansionContext();

// The tools of the context in the order the model is offered them: the four code tools, then,
// only with a result, map_add_nodes and map_declare_leaf. Empty when the project has a folder but
// no prepared sandbox.
QList<ModelTool> codebaseToolList(ExpansionContext& context);

} // namespace corvane
