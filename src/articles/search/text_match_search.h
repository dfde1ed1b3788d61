#pragma once

#include "articles/search/semantic_search.h"

namespace corvane {

// The nodes whose text contains `query` (in any letter case, white space runs counting as one
// space), best first:
//   1. the title is the query,
//   2. the title begins with it,
//   3. a word of the title begins with it,
//   4. the title contains it elsewhere,
//   5. the details contain it,
//   6. the note contains it;
// nodes of one rank keep their order in `nodes`. A blank query matches nothing.
QStringList rankTextMatches(const QString& query, const QList<MapNode>& nodes);

// Serves the find bar by matching text until nodes can be ranked by meaning: nothing to load or
// index, every match kept.
class TextMatchSearch : public SemanticSearch {
 public:
  QString modelName() const override;
  QCoro::Task<> prepare(const SemanticSearchRequest& request, SemanticSearchReporter& reporter) override;
  QCoro::Task<QStringList> rank(const SemanticSearchRequest& request) override;
};

} // namespace corvane
