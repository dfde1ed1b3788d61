/*
 * Keeps tool sets under the name they report, and combines registration, the user's switch and the
 * model's catalogue entry into one answer on the article tools.
 */
#include "ai/providers/tools/tool_set_registry.h"

namespace corvane {

void ToolSetRegistry::add(std::shared_ptr<ToolSet> toolSet) {
  const QString kind = toolSet->name();
  sets_.insert(kind, std::move(toolSet));
}

// An unknown kind gives a null pointer, which articleToolsUsable() checks for.
std::shared_ptr<ToolSet> ToolSetRegistry::find(const QString& kind) const { return sets_.value(kind); }

bool toolUseProven(const std::optional<RecommendedModel>& entry) {
  return entry && entry->standing == ToolCallingSupport::proven;
}

bool articleToolsUsable(const ToolSetRegistry& toolSets, const RecommendedModelLookup& catalogue, const AiSettings& settings) {
  const std::shared_ptr<ToolSet> articles = toolSets.find(QStringLiteral("articles"));
  if (!articles || !articles->switchedOn()) return false;
  return articles->servesModel(findRecommendedModel(catalogue, settings));
}

} // namespace corvane
