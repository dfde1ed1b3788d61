#pragma once

#include "articles/corpus/search_scoring.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane {

class ArticleCorpus;

// A text to search by and how much its words count.
struct WeightedText {
  QString text;
  double weight = 1.0;
  bool operator==(const WeightedText&) const = default;
};

// What a question about a node adds to its texts: the question and the one asked before it.
struct GroundingFocus {
  std::optional<QString> previousQuestion;
  QString question;
};

struct WeightedQuery {
  QString query;                  // the texts joined by one space
  QHash<QString, double> weights; // each term: the largest weight of the texts holding it
};

WeightedQuery weightedQuery(const QList<WeightedText>& texts);

// Whether some term of the text is neither a generic word ("overview", "topic") nor a number.
bool hasSpecificWord(const QString& text);
// Whether some text, else the focus's question, has a specific word.
bool anyHasSpecificWord(const QList<WeightedText>& texts, const std::optional<GroundingFocus>& focus = std::nullopt);

// The index's language codes; ["en"] when it names none.
QStringList indexLanguages(const ArticleCorpus& corpus);

// The key an early lookup is kept under, so the later call with the same texts finds it.
QString groundingKey(const QList<WeightedText>& texts, const std::optional<GroundingFocus>& focus = std::nullopt);

// A hit matching at least half of the query's weight.
bool isStrongHit(const ArticleHit& hit);

} // namespace corvane
