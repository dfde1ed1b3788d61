/*
 * Turns an expansion target into the prompts, tools and context of one agent request. A level
 * request draws on the project's lens and, where a tree view is installed, on children that
 * already exist under the target. withMapLanguage() wraps such a builder in another that appends
 * one line to level prompts and passes digest requests through unchanged.
 */
#include "analysis/engine/requests/project_request_builder.h"

#include "ai/map/prompts/tool_preamble.h"
#include "analysis/engine/requests/analysis_prompts.h"

#include <stdexcept>

namespace corvane {
namespace {

// Shares ownership of the wrapped builder, so it stays usable after the caller lets go of its own
// pointer.
class LanguageRequestBuilder final : public RequestBuilder {
 public:
  LanguageRequestBuilder(std::shared_ptr<const RequestBuilder> inner, QString line) : inner_(std::move(inner)), line_(std::move(line)) {}

  AnalysisRequest buildLevelRequest(const ExpansionTarget& target, std::shared_ptr<ExpansionResult> result, const QString& digest,
                                    const QSet<QString>& knownKeys) const override {
    AnalysisRequest request = inner_->buildLevelRequest(target, std::move(result), digest, knownKeys);
    request.systemPrompt += QStringLiteral("\n\n") + line_;
    return request;
  }
  AnalysisRequest buildDigestRequest(const ExpansionTarget& target) const override { return inner_->buildDigestRequest(target); }

 private:
  std::shared_ptr<const RequestBuilder> inner_;
  QString line_;
};

} // namespace

ProjectRequestBuilder::ProjectRequestBuilder(std::shared_ptr<AnalysisProject> project) : project_(std::move(project)) {}

AnalysisRequest ProjectRequestBuilder::buildLevelRequest(const ExpansionTarget& target, std::shared_ptr<ExpansionResult> result,
                                                         const QString& digest, const QSet<QString>& knownKeys) const {
  const LensInfo& lens = lensInfo(project_->lens());
  // The level needs a kind after it for its children. With three level kinds, levels 0 and 1 pass
  // while level 2 throws, since 2 + 1 reaches the size.
  if (target.level < 0 || target.level + 1 >= lens.levelKinds.size())
    throw std::out_of_range("an analysis target has no level beneath it under its lens");
  std::optional<AnalysedTreeView> view;
  // The view function may be unset; the target is then treated as having no existing children, and
  // the context gets no view.
  if (const TreeViewFunction& treeView = project_->treeView()) view = treeView(target);
  const std::vector<AnalysedNode> existing = view ? childrenFromRun(*view, target) : std::vector<AnalysedNode>{};
  QString system = buildLevelSystemText(lens, target);
  QString task = buildTaskText(lens, target, digest);
  // Both texts change together: the system prompt gains the rules for revisiting and the task
  // lists the children they apply to.
  if (!existing.empty()) {
    system += QStringLiteral("\n\n") + revisitParagraph(target);
    task += u'\n' + existingChildrenLine(existing);
  }
  auto context = std::make_shared<ExpansionContext>(project_, target, std::move(result), knownKeys, std::move(view));
  QStringList finishing(project_->finishingTools().begin(), project_->finishingTools().end());
  // Sorting makes the list independent of the order in which the project's container yields the
  // names.
  finishing.sort();
  return AnalysisRequest{target.level == 0 ? QStringLiteral("codebase.top_level") : QStringLiteral("codebase.expand"),
                         withToolPreamble(ToolInstructions{system}), task, std::move(context), finishing};
}

AnalysisRequest ProjectRequestBuilder::buildDigestRequest(const ExpansionTarget& target) const {
  // A digest adds no nodes, so its context has no result object, no known keys and no tree view.
  auto context = std::make_shared<ExpansionContext>(project_, target, nullptr, QSet<QString>{}, std::nullopt);
  return AnalysisRequest{QStringLiteral("codebase.digest"), digestSystemPrompt(), QStringLiteral("Write the project digest."),
                         std::move(context), {}};
}

std::shared_ptr<const RequestBuilder> withMapLanguage(std::shared_ptr<const RequestBuilder> builder, const std::optional<QString>& language) {
  const std::optional<QString> line = mapLanguageInstruction(language);
  if (!line) return builder;
  return std::make_shared<LanguageRequestBuilder>(std::move(builder), *line);
}

} // namespace corvane
