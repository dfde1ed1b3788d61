/*
 * Finds the nodes whose text contains a query and orders them by where the match was found.
 * rankTextMatches normalizes the query, asks matchRank for a number from 0 (best) to 5 for each
 * node, and sorts by it. TextMatchSearch::rank is a coroutine wrapper around that, and prepare
 * finishes at once because nothing is kept between searches.
 */
#include "articles/search/text_match_search.h"

#include "model/html_subset_text.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace corvane {

namespace {

bool beginsAWord(const QString& text, qsizetype at) { return at == 0 || !text.at(at - 1).isLetterOrNumber(); }

// The rank of `node` for `query`, or none when it does not match.
std::optional<int> matchRank(const QString& query, const MapNode& node) {
  const QString title = node.text.simplified();
  if (title.compare(query, Qt::CaseInsensitive) == 0) return 0;
  if (title.startsWith(query, Qt::CaseInsensitive)) return 1;
  bool found = false;
  // Walks the occurrences one character further each time, since a later one may rank better: for
  // "art" in "smart art" the hit at 2 follows a letter and only sets `found`, while the one at 6
  // begins a word and returns 2.
  for (qsizetype at = title.indexOf(query, 0, Qt::CaseInsensitive); at >= 0;
       at = title.indexOf(query, at + 1, Qt::CaseInsensitive)) {
    if (beginsAWord(title, at)) return 2;
    found = true;
  }
  if (found) return 3;
  const auto contains = [&](const std::optional<QString>& html) {
    return html && htmlToPlainText(*html, true).contains(query, Qt::CaseInsensitive);
  };
  if (contains(node.detailHtml)) return 4;
  if (contains(node.noteHtml)) return 5;
  return std::nullopt;
}

} // namespace

QStringList rankTextMatches(const QString& query, const QList<MapNode>& nodes) {
  const QString wanted = query.simplified();
  if (wanted.isEmpty()) return {};
  std::vector<std::pair<int, QString>> matches;
  for (const MapNode& node : nodes)
    if (const auto rank = matchRank(wanted, node)) matches.emplace_back(*rank, node.id);
  // Compares the rank alone; the stable sort is what keeps nodes of equal rank in their input
  // order.
  std::stable_sort(matches.begin(), matches.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  QStringList ids;
  ids.reserve(qsizetype(matches.size()));
  for (const auto& match : matches) ids.append(match.second);
  return ids;
}

QString TextMatchSearch::modelName() const { return QStringLiteral("text match"); }

QCoro::Task<> TextMatchSearch::prepare(const SemanticSearchRequest&, SemanticSearchReporter&) { co_return; }

QCoro::Task<QStringList> TextMatchSearch::rank(const SemanticSearchRequest& request) {
  co_return rankTextMatches(request.query, request.nodes);
}

} // namespace corvane
