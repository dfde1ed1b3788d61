#pragma once

#include "settings/ai_settings.h"

#include <QByteArray>
#include <QCoroTask>

#include <memory>
#include <optional>

namespace corvane {

class AiClient;
class OutputLimitStore;

// The ceiling a provider names when it refuses an output that large: the largest number from
// 1,024 to 2,000,000 in an error message about max_tokens, after the first (the amount asked).
std::optional<qint64> parseOutputLimitFromError(const QByteArray& body);

// Asks Anthropic or OpenAI for an impossibly large output and reads the ceiling from the refusal.
QCoro::Task<std::optional<qint64>> probeOutputCeiling(std::shared_ptr<const AiClient> client, AiSettings settings);

// Probes and records the ceiling; started after a passed connection test and not awaited, so
// every failure is dropped here.
QCoro::Task<> learnOutputCeiling(std::shared_ptr<const AiClient> client, AiSettings settings,
                                 std::shared_ptr<OutputLimitStore> store);

} // namespace corvane
