/*
 * Holds what the article tools share: schema fragments, readers for the JSON arguments, the check
 * of a category code and the reporting of topic hits. The readers never throw on an absent or
 * wrongly typed argument; they return none or a fallback, and the caller decides what that means.
 */
#include "articles/tools/tool_arguments.h"

#include "articles/corpus/article_corpus.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace corvane {

nlohmann::json categoryProperty() { return {{"type", "string"}, {"description", "An arXiv category code, e.g. cs.LG."}}; }

nlohmann::json limitProperty() { return {{"type", "integer"}, {"minimum", 1}, {"maximum", 10}}; }

std::optional<QString> textArgument(const nlohmann::json& arguments, const char* key) {
  const auto found = arguments.find(key);
  if (found == arguments.end() || !found->is_string()) return std::nullopt;
  return QString::fromStdString(found->get<std::string>());
}

int intArgument(const nlohmann::json& arguments, const char* key, int fallback) {
  const auto found = arguments.find(key);
  // The schema's bounds are checked before a body runs; this only guards the conversion.
  if (found == arguments.end() || !found->is_number_integer()) return fallback;
  // Clamping comes before the narrowing to int, so 3000000000 becomes 2147483647 and does not wrap
  // to a negative number.
  return int(std::clamp<std::int64_t>(found->get<std::int64_t>(), INT_MIN, INT_MAX));
}

int limitArgument(const nlohmann::json& arguments) { return intArgument(arguments, "limit", 5); }

ToolError unknownCategory(const QString& category) {
  return ToolError{QStringLiteral("There is no arXiv category \"") + category + QStringLiteral("\"."),
                   QStringLiteral("Use an arXiv category code such as cs.LG or math.PR, or leave it out.")};
}

QCoro::Task<std::optional<ToolError>> refuseUnknownCategory(ArticleCorpus& corpus, QString category) {
  QCoro::Task<std::shared_ptr<const CategoryGraph>> reading = corpus.categoryGraph();
  const std::shared_ptr<const CategoryGraph> graph = co_await reading;
  // None means the caller may go on; a ToolError is meant to be returned as the tool's answer.
  if (graph->codes.contains(category)) co_return std::nullopt;
  co_return unknownCategory(category);
}

void recordTopicHits(const TopicHitQueue& queue, const PaperLookup& lookup, const std::shared_ptr<ArticleCorpus>& corpus) {
  // The queue may be an empty std::function, and calling one would throw std::bad_function_call.
  if (lookup.found.isEmpty() || !queue) return;
  QList<QStringList> categories;
  // One list per found paper, repeats included, so a paper requested twice is passed on twice.
  for (const PaperRecord& paper : lookup.found) categories << paper.categories;
  queue(primaryCategories(categories), corpus);
}

} // namespace corvane
