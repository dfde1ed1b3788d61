#pragma once

#include <QString>

namespace corvane {

// The model whose index the on-device sentence model builds; every other id is the hashing one.
inline constexpr char kSentenceModelId[] = "all-minilm-l6-v2";

// Plain text of a note or detail: line and block ends and other tags become spaces, the five
// common entities are decoded, white space runs become one space, and the ends are trimmed.
QString stripHtmlForEmbedding(const QString& html);

// The text embedded for a query.
QString queryEmbeddingText(const QString& text);

// The text embedded for a node. The sentence model reads a short input, so it gets the title
// twice and at most 100 characters of body, cut at a word end; the hashing model gets everything.
QString nodeTextForEmbedding(const QString& model, const QString& title, const QString& noteHtml,
                             const QString& detailHtml);

} // namespace corvane
