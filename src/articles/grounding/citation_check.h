#pragma once

#include "ai/providers/chat_message.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace corvane {

// The arXiv ids of the papers a model was given: the only papers its text may cite.
using AllowedPaperIds = QSet<QString>;

// True when the set holds the id as written or without its trailing version ("2409.12345v3").
bool isAllowedPaperId(const QString& arxivId, const AllowedPaperIds& allowedIds);

// The text with every citation of a paper outside the set removed, in whatever form the model
// wrote it (parenthesised groups, loose "arXiv:" ids, bracketed ids, links to the abstract or PDF
// page, emphasised ids, spelled-out ids). An unchanged text comes back identical; a changed one
// loses its trailing whitespace.
QString normalizeArxivCitations(const QString& text, const AllowedPaperIds& allowedIds);

// True when the set is not empty and the cleaned text mentions none of its ids.
bool citesNoneOf(const QString& text, const AllowedPaperIds& allowedIds);

// The messages for one more attempt when an answer talks about research yet cites none of the
// given papers: the request, the answer as the assistant's turn and the request to cite them.
std::optional<QList<ChatMessage>> citationRetryMessages(const QList<ChatMessage>& messages, const QString& answer,
                                                        const AllowedPaperIds& allowedIds);

} // namespace corvane
