/*
 * Cleans the arXiv citations in edit texts against a set of paper ids, and uses the same cleaning
 * to tell whether a reply cites one of those papers. Both functions work on copies, so the
 * caller's edits stay as they were.
 */
#include "ai/map/extend/edit_citations.h"

#include "ai/map/apply/edit_vocabulary.h"
#include "articles/grounding/citation_check.h"

#include <algorithm>

namespace corvane {

MapEdits normalizeEditCitations(const MapEdits& edits, const QSet<QString>& paperIds) {
  MapEdits normalized;
  normalized.reserve(edits.size());
  for (const MapEdit& edit : edits) {
    if (!edit.text) {
      normalized.append(edit);
      continue;
    }
    const QString text = normalizeArxivCitations(*edit.text, paperIds);
    // Tested after the cleaning, so a text that was blank from the start is dropped as well.
    if (text.trimmed().isEmpty()) continue;
    MapEdit kept = edit;
    kept.text = text;
    normalized.append(std::move(kept));
  }
  return normalized;
}

bool usesNoGivenPaper(const MapEdits& edits, const QSet<QString>& paperIds) {
  const MapEdits cleaned = normalizeEditCitations(edits, paperIds);
  // An empty list also gives true, since no edit in it names a paper.
  return std::none_of(cleaned.begin(), cleaned.end(), [&](const MapEdit& edit) {
    const QSet<QString> named = arxivIdsNamedBy(edit);
    return std::any_of(named.begin(), named.end(), [&](const QString& id) { return isAllowedPaperId(id, paperIds); });
  });
}

} // namespace corvane
