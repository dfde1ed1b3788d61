/*
 * Prepares grounding texts for an article search and judges both the texts and the hits. Texts are
 * split by tokenizeQuery, so weights and word checks work on the same folded terms. The functions
 * are independent of each other and change nothing they are given.
 */
#include "articles/corpus/search_query.h"

#include "articles/corpus/article_corpus.h"
#include "articles/corpus/query_terms.h"

#include <QSet>

namespace corvane {
namespace {

// Entries are compared with whole terms from the tokenizer, so each must be a single lower-case
// word; a phrase or a capital would never match.
const QSet<QString>& genericWords() {
  static const QSet<QString> words = [] {
    QSet<QString> set;
    for (const char* word :
         {"about",      "answer",     "answers",  "basic",    "basics",       "central",  "concept",     "concepts",
          "definition", "definitions", "detail",  "details",  "example",      "examples", "general",     "idea",
          "ideas",      "info",       "information", "intro", "introduction", "item",     "items",       "key",
          "main",       "misc",       "miscellaneous", "new",  "node",         "nodes",    "note",        "notes",
          "other",      "others",     "overview", "principle", "principles",  "question", "questions",   "source",
          "sources",    "still",      "subtopic", "subtopics", "summary",     "theories", "theory",      "thing",
          "things",     "topic",      "topics",   "understanding", "unsure"}) {
      set.insert(QString::fromLatin1(word));
    }
    return set;
  }();
  return words;
}

bool isIntegerNumeral(const QString& term) {
  auto allOf = [&](qsizetype from, auto test) {
    // An empty rest is no number, so "0x" alone counts as a word. "42" and "0x1f" are numerals,
    // while "1e5" is not.
    if (from >= term.size()) return false;
    for (qsizetype i = from; i < term.size(); ++i) {
      if (!test(term.at(i))) return false;
    }
    return true;
  };
  const auto decimal = [](QChar c) { return c >= u'0' && c <= u'9'; };
  const auto hex = [&](QChar c) { return decimal(c) || (c >= u'a' && c <= u'f'); };
  return allOf(0, decimal) || (term.startsWith(QStringLiteral("0x")) && allOf(2, hex));
}

} // namespace

WeightedQuery weightedQuery(const QList<WeightedText>& texts) {
  WeightedQuery result;
  QStringList parts;
  for (const WeightedText& text : texts) {
    parts << text.text;
    for (const QString& term : tokenizeQuery(text.text)) {
      // A repeated term keeps its largest weight, whatever the order of the texts: "graph neural"
      // at 1.0 and "graph theory" at 0.5 give graph 1.0, neural 1.0 and theory 0.5.
      const auto found = result.weights.constFind(term);
      if (found == result.weights.cend() || *found < text.weight) result.weights.insert(term, text.weight);
    }
  }
  result.query = parts.join(QLatin1Char(' '));
  return result;
}

bool hasSpecificWord(const QString& text) {
  // The terms come lower-cased from the tokenizer, so the comparison is in lower case.
  for (const QString& term : tokenizeQuery(text)) {
    if (!genericWords().contains(term) && !isIntegerNumeral(term)) return true;
  }
  return false;
}

bool anyHasSpecificWord(const QList<WeightedText>& texts, const std::optional<GroundingFocus>& focus) {
  for (const WeightedText& text : texts) {
    if (hasSpecificWord(text.text)) return true;
  }
  // Only the current question is looked at; the previous one cannot make the result true.
  return focus && hasSpecificWord(focus->question);
}

QStringList indexLanguages(const ArticleCorpus& corpus) {
  QStringList languages;
  const nlohmann::json& index = corpus.searchIndex();
  if (index.is_object()) {
    const auto found = index.find("languages");
    if (found != index.end() && found->is_array()) {
      for (const auto& entry : *found) {
        if (entry.is_string() && !entry.get_ref<const std::string&>().empty()) {
          languages << QString::fromStdString(entry.get<std::string>());
        }
      }
    }
  }
  // Reached with nothing found when the index is no object, has no such list, or lists only empty
  // or non-text entries.
  if (languages.isEmpty()) languages << QStringLiteral("en");
  return languages;
}

// The control characters mark where weight, text and focus end, so the texts "ab", "c" and "a",
// "bc" get different keys. Order and weights are part of the key: the same texts in another order
// do not find the earlier entry. A missing previous question gives the same key as an empty one.
QString groundingKey(const QList<WeightedText>& texts, const std::optional<GroundingFocus>& focus) {
  QStringList parts;
  for (const WeightedText& text : texts) parts << QString::number(text.weight) + QChar(0x0001) + text.text;
  if (focus) parts << QChar(0x0003) + focus->question + QChar(0x0001) + focus->previousQuestion.value_or(QString());
  return parts.join(QChar(0x0002));
}

// The bound is inclusive: a coverage of exactly 0.5 is strong.
bool isStrongHit(const ArticleHit& hit) { return hit.coverage >= 0.5; }

} // namespace corvane
