/*
 * Builds the prompt that asks a model for search terms and parses the reply into terms. Both
 * halves rely on one line format, a term per line after "question:", "node:" or "context:", so a
 * change to the prefixes must be made in both. The parser also accepts bullets, numbering, quotes
 * and missing prefixes.
 */
#include "articles/grounding/search_terms_prompt.h"

#include "ai/providers/reply_text.h"

#include <QRegularExpression>

namespace corvane {
namespace {

// The prompt spells out the same number in its text, so the two must change together.
constexpr int kMostTerms = 6;
constexpr qsizetype kQuestionCut = 500;

// A code outside the table is returned unchanged, so the prompt then names the language by its
// code.
QString languageName(const QString& code) {
  static const QHash<QString, QString> names{
      {"en", "English"}, {"fr", "French"},  {"de", "German"}, {"es", "Spanish"}, {"it", "Italian"},
      {"pt", "Portuguese"}, {"ru", "Russian"}, {"zh", "Chinese"}, {"ja", "Japanese"}, {"ko", "Korean"}};
  return names.value(code, code);
}

// One line, trimmed, at most 500 characters and then "…".
QString cleanQuestion(const QString& text) {
  // Line breaks count as white space too, so a question of several lines cannot break up the
  // prompt's line layout.
  static const QRegularExpression runs(QStringLiteral(R"(\s+)"), QRegularExpression::UseUnicodePropertiesOption);
  QString clean = QString(text).replace(runs, QStringLiteral(" ")).trimmed();
  if (clean.size() <= kQuestionCut) return clean;
  clean.truncate(kQuestionCut);
  while (!clean.isEmpty() && clean.back().isSpace()) clean.chop(1);
  return clean + QChar(0x2026);
}

} // namespace

QString buildSearchTermsPrompt(const SearchTermsRequest& request) {
  QStringList names;
  for (const QString& code : request.languages) names << languageName(code);
  const QString languages = names.join(QStringLiteral(" or "));
  const std::optional<QString> question = request.question ? std::optional(cleanQuestion(*request.question)) : std::nullopt;
  // An empty path gives an empty node name here instead of an out-of-range access.
  const QString node = request.nodePath.value(0);
  QStringList context;
  // Walks the path backwards and stops before the node itself: "Pruning", "Trees", "Biology" gives
  // "Biology" > "Trees".
  for (qsizetype i = request.nodePath.size() - 1; i >= 1; --i) context << u'"' + request.nodePath[i] + u'"';

  QStringList lines;
  lines << (question ? QStringLiteral("Turn a question about a mind-map node into search terms for an index of scientific articles written in ")
                     : QStringLiteral("Turn a mind-map node into search terms for an index of scientific articles written in ")) +
               languages + u'.';
  lines << QString();
  if (question) {
    lines << QStringLiteral("Question: \"") + *question + u'"';
    if (request.previousQuestion) lines << QStringLiteral("Asked before it: \"") + cleanQuestion(*request.previousQuestion) + u'"';
  }
  lines << QStringLiteral("Node: \"") + node + u'"';
  if (!context.isEmpty()) lines << QStringLiteral("Context, from the root: ") + context.join(QStringLiteral(" > "));
  lines << QString();
  lines << QStringLiteral("Write at most 6 search terms, one per line, each one to three words, in ") + languages + QStringLiteral(" only.");
  lines << QStringLiteral("Translate every word that is not in ") + languages +
               QStringLiteral(". Keep only words that name the subject; leave out filler such as \"tell me about\", \"overview\" or \"introduction\".");
  lines << (question ? QStringLiteral("Start each line with \"question:\" for what the question asks about, \"node:\" for a term from the node "
                                      "itself, or \"context:\" for a term from its context. Keep the node's subject among the terms.")
                     : QStringLiteral("Start each line with \"node:\" for a term from the node itself, or \"context:\" for a term from its context."));
  lines << QStringLiteral("Answer with the lines only.");
  return lines.join(u'\n');
}

// Skipped lines do not count towards the limit, so usable terms after some chatter are still
// found.
std::optional<QList<SearchTerm>> parseSearchTerms(const QString& reply) {
  // Optional bullet or number, optional prefix, then the term: "2. Node: graph pruning" gives the
  // prefix "Node" and the term "graph pruning".
  static const QRegularExpression line(QStringLiteral(R"(^\s*(?:[-*•]|\d+[.)])?\s*(?:(question|node|context)\s*:\s*)?(.+?)\s*$)"),
                                       QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression quotes(QStringLiteral("^[\"'`“”]+|[\"'`“”.,;]+$"));
  static const QRegularExpression words(QStringLiteral(R"(\s+)"));
  static const QRegularExpression joinedCapitals(QStringLiteral("^(?:[A-Z][a-z]+){2,}$"));
  static const QRegularExpression innerCapital(QStringLiteral("(?<=[a-z])(?=[A-Z])"));
  QList<SearchTerm> terms;
  for (const QString& text : stripReasoningTags(reply).split(u'\n')) {
    if (terms.size() >= kMostTerms) break;
    const QRegularExpressionMatch match = line.match(text);
    if (!match.hasMatch()) continue;
    const QString prefix = match.captured(1).toLower();
    QString term = match.captured(2).replace(quotes, QString()).trimmed();
    // A trailing colon marks a heading such as "Search terms:" or a prefix with nothing after it,
    // which the pattern captures as the term "node:".
    if (term.isEmpty() || term.endsWith(u':')) continue;
    if (prefix.isEmpty() && (term.split(words, Qt::SkipEmptyParts).size() > 4 || term.contains(u'!') || term.contains(u'?'))) continue;
    // Splits words run together: "GraphNeuralNetworks" becomes "Graph Neural Networks", while
    // "GraphQL" does not fit the pattern and stays whole.
    if (joinedCapitals.match(term).hasMatch()) term.replace(innerCapital, QStringLiteral(" "));
    // A term without a prefix counts as main.
    terms.append({prefix != QStringLiteral("context"), term});
  }
  if (terms.isEmpty()) return std::nullopt;
  return terms;
}

} // namespace corvane
