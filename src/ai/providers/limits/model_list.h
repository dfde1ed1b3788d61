#pragma once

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

// What a provider serves: the sorted ids, or the failure and no ids.
struct ModelListResult {
  std::exception_ptr error;
  QStringList ids;
};

// "/models" for a base URL whose chat path is "/chat/completions" (it names its version), else "/v1/models".
QString modelsPath(const QString& baseUrl);

// The sorted ids of a models answer; FormatException for any shape other than the one below.
QStringList readModelIds(const QByteArray& body);

// LM Studio's own list ("/api/v0/models"): the text "id" of each object in "data", in the
// server's order, other elements skipped; none without a "data" list or for an unreadable body.
std::optional<QStringList> readLmStudioModelIds(const QByteArray& body);

// GETs the provider's model list with the client's transport settings and `settings`' credentials.
// No "data" lists nothing; an element without an id is skipped; any other shape fails.
QCoro::Task<QStringList> fetchModelIds(std::shared_ptr<const AiClient> client, AiSettings settings,
                                       std::shared_ptr<CancelToken> cancel = nullptr,
                                       std::chrono::milliseconds within = std::chrono::seconds(10));
// Never throws: a failure is logged and returned (a cancelled listing is no failure to log).
QCoro::Task<ModelListResult> listProviderModels(std::shared_ptr<const AiClient> client, AiSettings settings,
                                                std::shared_ptr<CancelToken> cancel = nullptr,
                                                std::chrono::milliseconds within = std::chrono::seconds(10));

// LM Studio's own list, which names models the OpenAI-compatible one may leave out; none on any
// failure.
QCoro::Task<std::optional<QStringList>> lmStudioModelIds(std::shared_ptr<const AiClient> client, AiSettings settings,
                                                         std::shared_ptr<CancelToken> cancel,
                                                         std::chrono::milliseconds connectWithin = std::chrono::seconds(5),
                                                         std::chrono::milliseconds within = std::chrono::seconds(10));

} // namespace corvane
