#pragma once

#include "articles/grounding/search_terms_prompt.h"

#include <QCoroTask>

#include <memory>
#include <optional>

namespace corvane {

class AiClient;

// One non-streamed request for search terms; none while the AI settings are incomplete or the
// reply holds no usable term. A failed request throws its error.
QCoro::Task<std::optional<QList<SearchTerm>>> requestSearchTerms(std::shared_ptr<AiClient> client, SearchTermsRequest request);

} // namespace corvane
