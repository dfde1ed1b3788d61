#pragma once

#include "ai/providers/model_profile.h"
#include "ai/providers/tools/tool_set.h"

#include <QHash>
#include <QString>

#include <memory>

namespace corvane {

// The tool sets every run may use, by kind ("articles", "codebase"). It starts empty: the
// subsystem that owns a set registers it, and until then a run of that kind goes without.
class ToolSetRegistry {
 public:
  // Under the set's name; a later set of the same name replaces the earlier one.
  void add(std::shared_ptr<ToolSet> toolSet);
  std::shared_ptr<ToolSet> find(const QString& kind) const;

 private:
  QHash<QString, std::shared_ptr<ToolSet>> sets_;
};

// The test of every tool set but the codebase one: a catalogue model proven to call tools.
bool toolUseProven(const std::optional<RecommendedModel>& entry);

// Whether a chat, extend or research run may offer the article tools to the configured model:
// the "articles" set is registered and switched on, and serves the model's catalogue entry.
bool articleToolsUsable(const ToolSetRegistry& toolSets, const RecommendedModelLookup& catalogue, const AiSettings& settings);

} // namespace corvane
