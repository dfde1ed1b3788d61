#pragma once

#include "analysis/engine/requests/analysed_tree_view.h"
#include "analysis/engine/requests/analysis_request.h"

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

// The view of the analysed tree for one target, installed by the run's engine.
using TreeViewFunction = std::function<AnalysedTreeView(const ExpansionTarget& target)>;

// The plain requests of one analysis of a project under a lens.
class ProjectRequestBuilder final : public RequestBuilder {
 public:
  ProjectRequestBuilder(std::shared_ptr<AnalysisProject> project, AnalysisLens lens, TreeViewFunction treeView = {},
                        AnalysisModelCheck isSupportedModel = isSupportedAnalysisEntry);

  const std::shared_ptr<AnalysisProject>& project() const { return project_; }
  const LensInfo& lens() const { return lens_; }

  // Throws for a target whose level has no children under the lens.
  AnalysisRequest buildLevelRequest(const ExpansionTarget& target, std::shared_ptr<ExpansionResult> result, const QString& digest,
                                    const QSet<QString>& knownKeys) const override;
  AnalysisRequest buildDigestRequest(const ExpansionTarget& target) const override;

 private:
  std::shared_ptr<AnalysisProject> project_;
  LensInfo lens_;
  TreeViewFunction treeView_;
  AnalysisModelCheck isSupportedModel_;
};

// The level requests of `builder` with the map-language line at the end of their system prompt;
// the builder itself when the language adds nothing. The digest never carries the line.
std::shared_ptr<const RequestBuilder> withMapLanguage(std::shared_ptr<const RequestBuilder> builder,
                                                      const std::optional<QString>& language);

} // namespace corvane
