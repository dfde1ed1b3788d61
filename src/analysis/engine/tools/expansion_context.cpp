#include "analysis/engine/tools/expansion_context.h"

#include "analysis/engine/folder/empty_file_system.h"
#include "analysis/engine/tools/map_tools.h"


namespace corvane {

ExpansionContext::ExpansionContext(std::shared_ptr<AnalysisProject> project, ExpansionTarget target,
                                   std::shared_ptr<ExpansionResult> result, QSet<QString> knownKeys,
                                   std::optional<AnalysedTreeView> treeView)
    : project_(std::move(project)),
      target_(std::move(target)),
      result_(std::move(result)),
      knownKeys_(std::move(knownKeys)),
      treeView_(std::move(treeView)) {}

QCoro::Task<ToolSetReadiness> ExpansionContext::prepare(ToolRunContext context) {
  QCoro::Task<ProjectPrepareOutcome> preparing = project_->prepare(context.cancelToken);
  const ProjectPrepareOutcome outcome = co_await preparing;
  // A project without a folder is ready whatever the outcome says, because sandbox() supplies the
  // empty one. The refusal below is therefore read only for a folder that could not be prepared.
  if (outcome.ready() || !project_->hasFolder()) co_return ToolSetReadiness{true, {}};
  co_return ToolSetReadiness{false, *outcome.refusal};
}

QCoro::Task<QList<ModelTool>> ExpansionContext::tools(ToolRunContext) { co_return codebaseToolList(*this); }

SandboxPolicy ExpansionContext::policy() const {
  SandboxPolicy policy;
  policy.localFiles = true;
  policy.mapWrite = result_ != nullptr;
  return policy;
}

ProjectSandbox* ExpansionContext::sandbox() {
  if (ProjectSandbox* prepared = project_->sandbox()) return prepared;
  // Falling through to the empty sandbox here would show a real project as one that holds nothing.
  if (project_->hasFolder()) return nullptr;
  // Only a file system that holds nothing may stand behind a sandbox on "/".
  if (!emptySandbox_)
    emptySandbox_ = std::make_shared<ProjectSandbox>(openProjectSandbox(QStringLiteral("/"), std::make_shared<EmptyFileSystem>()));
  return emptySandbox_.get();
}

std::shared_ptr<ExpansionContext> defaultExpansionContext() {
  std::shared_ptr<AnalysisProject> project = AnalysisProject::defaults();
  // Taken while `project` still holds the pointer; the next line moves it away.
  ExpansionTarget root = project->rootEntry();
  return std::make_shared<ExpansionContext>(std::move(project), std::move(root), nullptr, QSet<QString>{}, std::nullopt);
}

QList<ModelTool> codebaseToolList(ExpansionContext& context) {
  ProjectSandbox* sandbox = context.sandbox();
  if (!sandbox) return {};
  CodeToolSource source;
  // Needs a context already held by a shared_ptr, otherwise shared_from_this throws.
  source.owner = context.shared_from_this();
  source.sandbox = sandbox;
  // A survey is passed on only beside the project's own sandbox, never beside the empty one.
  source.survey = context.project()->sandbox() ? context.project()->survey() : nullptr;
  source.clock = context.searchClock_;
  QList<ModelTool> list = codeTools(std::move(source));
  if (context.result()) list += mapTools(context.lens(), context.target(), context.knownKeys(), context.result());
  return list;
}

} // namespace corvane
