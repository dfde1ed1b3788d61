/*
 * Sends the search-terms prompt as a single user message and parses the reply, checking the client
 * and its settings first so that no request goes out without them.
 */
#include "articles/grounding/search_terms_request.h"

#include "ai/providers/ai_client.h"
#include "ai/providers/provider_catalogue.h"

namespace corvane {

QCoro::Task<std::optional<QList<SearchTerm>>> requestSearchTerms(std::shared_ptr<AiClient> client, SearchTermsRequest request) {
  if (!client || !isConfigured(client->settings())) co_return std::nullopt;
  QCoro::Task<QString> asking = client->requestSearchTerms({ChatMessage::user(buildSearchTermsPrompt(request))});
  const QString reply = co_await asking;
  co_return parseSearchTerms(reply);
}

} // namespace corvane
