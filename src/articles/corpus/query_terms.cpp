/*
 * Splits text into search terms in one pass over its code points, after folding it to a common
 * form. Letters and digits collect in a run; anything else closes the run, which is then kept or
 * dropped as a whole.
 */
#include "articles/corpus/query_terms.h"

#include <QSet>

namespace corvane {
namespace {

constexpr qsizetype kShortestTerm = 2;
constexpr qsizetype kLongestTerm = 40;

const QSet<QString>& stopWords() {
  static const QSet<QString> words = [] {
    QSet<QString> set;
    for (const char* word :
         {"a", "about", "also", "an", "and", "are", "as", "at", "be", "been", "being", "both", "but", "by",
          "can", "could", "did", "do", "does", "each", "for", "from", "had", "has", "have", "if", "in",
          "into", "is", "it", "its", "may", "might", "more", "most", "no", "not", "of", "on", "only", "or",
          "other", "our", "over", "so", "some", "such", "than", "that", "the", "their", "then", "there",
          "these", "they", "this", "those", "through", "to", "under", "was", "we", "were", "which",
          "while", "will", "with", "within", "would"})
      set.insert(QString::fromLatin1(word));
    return set;
  }();
  return words;
}

} // namespace

bool isStopWord(const QString& term) { return stopWords().contains(term); }

QStringList tokenizeQuery(const QString& text) {
  QStringList terms;
  if (text.isEmpty()) return terms;
  const QString folded = text.normalized(QString::NormalizationForm_KC).toLower();
  QString run;
  qsizetype runPoints = 0;
  // A run that is too short, too long or a stop word is dropped, never shortened:
  // "state-of-the-art" gives "state" and "art".
  const auto endRun = [&] {
    if (runPoints >= kShortestTerm && runPoints <= kLongestTerm && !isStopWord(run)) terms << run;
    run.clear();
    runPoints = 0;
  };
  // Going by code points lets a letter outside the basic plane count once toward the length
  // limits.
  for (const char32_t point : folded.toUcs4()) {
    if (QChar::isLetterOrNumber(point)) {
      run += QString::fromUcs4(&point, 1);
      ++runPoints;
    } else {
      endRun();
    }
  }
  // The last run has no separator after it, so it must be closed here.
  endRun();
  return terms;
}

} // namespace corvane
