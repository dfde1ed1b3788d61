#pragma once

#include "ai/providers/diagnostics/runtime_installer.h"
#include "ai/providers/local_model_state.h"
#include "platform/cancel_token.h"
#include "settings/ai_settings.h"

#include <QCoroTask>
#include <QStringList>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

namespace corvane {

class AiClient;

// A one-word completion without streaming, at most one output token. An OpenAI-compatible server
// that refuses so small an output limit has still answered: that counts as an empty reply.
QCoro::Task<QString> pingCompletion(std::shared_ptr<const AiClient> client, std::shared_ptr<CancelToken> cancel,
                                    std::chrono::milliseconds timeout, AiSettings settings);

// A 400 whose provider message names max_tokens or an output limit.
bool isOutputLimitError(const std::exception_ptr& error);

// Why nothing answers at a local runtime's loopback address: installed (so not running) or not
// installed. Any other provider or address, no installer, a failure or no answer within `within`
// gives none.
QCoro::Task<LocalRuntimeFault> diagnoseLocalRuntime(AiSettings settings, RuntimeInstallerLookup installers,
                                                    std::chrono::milliseconds within = std::chrono::seconds(20));

// The ids the model stage checks against, or none when it cannot be checked. LM Studio's own
// list comes first; a failed listing checks nothing, since it says nothing about the models.
QCoro::Task<std::optional<QStringList>> modelIdsForTest(std::shared_ptr<const AiClient> client, std::shared_ptr<CancelToken> cancel,
                                                        QStringList listed, bool listingFailed, AiSettings settings,
                                                        std::chrono::milliseconds lmStudioConnect = std::chrono::seconds(5),
                                                        std::chrono::milliseconds lmStudioReceive = std::chrono::seconds(10));

} // namespace corvane
