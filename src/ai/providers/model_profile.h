#pragma once

#include "ai/providers/agent_messages.h"
#include "ai/providers/provider_catalogue.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <optional>

namespace corvane {

// Per-model-family tuning of requests; constant and stateless.
// How a prompt lists the papers a model may cite: hosted and unknown models read a bulleted
// list; the local catalogue models follow numbered entries with explicit steps better.
enum class PaperBlockFormat { list, numbered };

class ModelFamilyProfile {
 public:
  enum class OutputTokens { longAnswers, agentOnly };
  enum class Extras { none, adaptiveThinking, mediumEffort, effortOff };

  constexpr ModelFamilyProfile(AgentProtocol protocol, OutputTokens output, Extras extras,
                               PaperBlockFormat paperBlocks = PaperBlockFormat::numbered)
      : protocol_(protocol), output_(output), extras_(extras), paperBlocks_(paperBlocks) {}

  AgentProtocol toolProtocol() const { return protocol_; }
  PaperBlockFormat paperBlockFormat() const { return paperBlocks_; }
  int outputTokens(AiFeature feature) const;
  // Members written into the request body before all others.
  nlohmann::ordered_json extras(AiFeature feature) const;

 private:
  AgentProtocol protocol_;
  OutputTokens output_;
  Extras extras_;
  PaperBlockFormat paperBlocks_;
};

// Every model the recommended-model catalogue does not list, hosted and custom ones included:
// long answers, native tool calls, and no extras, which hosted interfaces would refuse.
const ModelFamilyProfile& defaultModelProfile();

// How well a catalogue model is known to call tools.
enum class ToolCallingSupport { proven, unproven, none };
QString enumName(ToolCallingSupport support);

// One entry of the built-in catalogue of recommended local models.
struct RecommendedModel {
  ToolCallingSupport standing = ToolCallingSupport::none;
  QString modelId;
  QString displayName;
  QString runtime;
  const ModelFamilyProfile* profile = &defaultModelProfile();
  qint64 sizeBytes = 0;
  std::chrono::seconds replyBudget{0};
  std::chrono::seconds loadBudget{0};
  int outputTokens = 8192;
  QString note;
};

// Finds the catalogue entry of a runtime's model; the local-runtime catalogue provides it, and an
// empty lookup knows no model.
using RecommendedModelLookup = std::function<std::optional<RecommendedModel>(const QString& runtime, const QString& model)>;

std::optional<RecommendedModel> findRecommendedModel(const RecommendedModelLookup& lookup, const AiSettings& settings);

// The catalogue entries of one runtime in catalogue order; the local-runtime catalogue provides
// it, and an empty one lists nothing.
using RecommendedModelsLookup = std::function<QList<RecommendedModel>(const QString& runtime)>;

QList<RecommendedModel> recommendedModelsFor(const RecommendedModelsLookup& lookup, const QString& runtime);
const ModelFamilyProfile& modelProfileFor(const RecommendedModelLookup& lookup, const AiSettings& settings);
// The whole time a reply may take: a catalogue model's two budgets, else 300 seconds.
std::chrono::milliseconds replyTimeLimit(const RecommendedModelLookup& lookup, const AiSettings& settings);

} // namespace corvane
