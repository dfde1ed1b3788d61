#pragma once

#include "ai/providers/agent_messages.h"
#include "ai/providers/model_profile.h"
#include "ai/providers/provider_catalogue.h"
#include "app/log/errors.h"

#include <QList>

#include <nlohmann/json.hpp>

#include <optional>

namespace corvane {

// What the context fitter chose for a local runtime: whether the window spills beyond the memory
// the machine can afford, and the window to ask for.
struct ContextFit {
  bool spills = false;
  std::optional<int> contextWindow;
};

// Everything a request body is written from.
struct RequestSpec {
  AiSettings settings;
  AiFeature purpose = AiFeature::chat;
  QList<RequestMessage> messages;
  bool stream = true;
  std::optional<nlohmann::ordered_json> tools;  // the wire tool schemas, when tools are offered
  ContextFit fit;
  std::optional<int> learnedOutputLimit;  // the Anthropic request's ceiling, when one was learned
  RecommendedModelLookup catalogue;
};

HttpHeaders requestHeaders(const AiSettings& settings);

int maxOutputTokens(const RequestSpec& spec);
// Twice the profile's output tokens for the long purposes of a local runtime; else none.
std::optional<int> localOutputCap(const RequestSpec& spec);
std::optional<double> requestTemperature(const AiSettings& settings, AiFeature purpose);

// A third of the characters, rounded up.
int estimateTokens(const QString& text);
int estimateRequestTokens(const QList<RequestMessage>& messages, int outputTokens);
int ollamaContextSize(const RequestSpec& spec);
// Throws PromptOverLimit when a hosted provider would receive more than the user's limit.
void enforceCloudPromptLimit(AiFeature purpose, const QList<RequestMessage>& messages, const AiSettings& settings,
                             const RecommendedModelLookup& catalogue);

// One message in a dialect's wire form.
nlohmann::ordered_json wireForm(const RequestMessage& message, WireDialect dialect);

// The request body of the settings' dialect, members in the order the providers document.
nlohmann::ordered_json requestBody(const RequestSpec& spec);

// The Anthropic "system" text and "messages" list: system texts joined, the conversation opened
// by the user, and turns of one role merged.
struct AnthropicConversation {
  QString system;
  nlohmann::ordered_json messages = nlohmann::ordered_json::array();
};
AnthropicConversation anthropicConversation(const QList<RequestMessage>& messages);

} // namespace corvane
