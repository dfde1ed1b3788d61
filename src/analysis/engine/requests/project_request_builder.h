#pragma once

#include "analysis/engine/requests/analysed_tree_view.h"
#include "analysis/engine/requests/analysis_request.h"

#include <memory>
#include <optional>

namespace corvane {

// The plain requests of one analysis of a project, under its lens and with the view of the
// analysed tree its run's engine installed.
class ProjectRequestBuilder final : public RequestBuilder {
 public:
  explicit ProjectRequestBuilder(std::shared_ptr<AnalysisProject> project);

  const std::shared_ptr<AnalysisProject>& project() const { return project_; }

  // Throws for a target whose level has no children under the lens.
  AnalysisRequest buildLevelRequest(const ExpansionTarget& target, std::shared_ptr<ExpansionResult> result, const QString& digest,
                                    const QSet<QString>& knownKeys) const override;
  AnalysisRequest buildDigestRequest(const ExpansionTarget& target) const override;

 private:
  std::shared_ptr<AnalysisProject> project_;
};

// The level requests of `builder` with the map-language line at the end of their system prompt;
// the builder itself when the language adds nothing. The digest never carries the line.
std::shared_ptr<const RequestBuilder> withMapLanguage(std::shared_ptr<const RequestBuilder> builder,
                                                      const std::optional<QString>& language);

} // namespace corvane
