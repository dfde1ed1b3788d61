/*
 * Sorts edits in one pass by whether the arXiv ids each one names are all among the returned ones.
 */
#include "ai/map/extend/cited_papers.h"

#include "ai/map/apply/edit_vocabulary.h"

#include <algorithm>

namespace corvane {

CitedPaperSplit splitByCitedPapers(const MapEdits& edits, const QSet<QString>& returnedIds) {
  CitedPaperSplit split;
  for (const MapEdit& edit : edits) {
    const QSet<QString> named = arxivIdsNamedBy(edit);
    // One unknown id among several is enough to leave the whole edit out.
    const bool vouched = std::all_of(named.begin(), named.end(), [&](const QString& id) { return returnedIds.contains(id); });
    (vouched ? split.kept : split.leftOut).append(edit);
  }
  return split;
}

} // namespace corvane
