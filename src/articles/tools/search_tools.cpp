/*
 * Builds the two tools that find papers by words or by category. Both handlers first reduce the
 * request to a list of ids, through the corpus search or a category's stored list, and then pass
 * it to papersResult, which reads the short records and reports topic hits. A given category is
 * checked against the category graph before any paper is looked for, so a wrong code ends in an
 * error and not in an empty list.
 */
#include "articles/tools/search_tools.h"

#include "ai/providers/tools/source_tools.h"
#include "ai/providers/tools/tool_context.h"
#include "articles/corpus/article_corpus.h"
#include "articles/tools/article_tool_set.h"

namespace corvane {
namespace {

// Gives an entry's text without JSON quotes; an entry that is not a string is written out as JSON.
QString idText(const nlohmann::json& value) {
  return QString::fromStdString(value.is_string() ? value.get<std::string>() : value.dump());
}

// Looks the ids up, records the topic hits and answers {"papers": [...]}.
QCoro::Task<ToolResult> papersResult(QStringList ids, std::shared_ptr<ArticleCorpus> corpus, ToolRunContext context,
                                     TopicHitQueue topicHits) {
  QCoro::Task<PaperLookup> looking = lookUpPapers(*corpus, ids, false, context);
  const PaperLookup lookup = co_await looking;
  // Comes after the lookup, so when lookUpPapers throws its budget error no topic hit is recorded.
  recordTopicHits(topicHits, lookup, corpus);
  co_return ToolSuccess{nlohmann::ordered_json{{"papers", lookup.records}}, lookup.touched};
}

// Keeps only the ids, in the order of the hits. That order carries through to the answer, since
// lookUpPapers lists its records in request order.
QCoro::Task<QStringList> searchIds(ArticleCorpus& corpus, QString query, int limit, ArticleSearchOptions options) {
  QCoro::Task<std::vector<ArticleHit>> searching = corpus.search(std::move(query), limit, std::move(options));
  const std::vector<ArticleHit> hits = co_await searching;
  QStringList ids;
  for (const ArticleHit& hit : hits) ids << hit.id;
  co_return ids;
}

// The category's newest ids from the list file the papers index names for it.
QCoro::Task<QStringList> recentIds(ArticleCorpus& corpus, QString category, int limit) {
  // An index that is not an object, or has no "recent" key, gives null here and ends in the empty
  // list below.
  const nlohmann::json recent = corpus.papersIndex().is_object() ? corpus.papersIndex().value("recent", nlohmann::json()) : nlohmann::json();
  QStringList ids;
  // Data that is absent or of the wrong type gives no ids instead of an error, here and in the
  // checks that follow, so the tool then answers with an empty "papers" list.
  if (!recent.is_object()) co_return ids;
  const auto file = recent.find(category.toStdString());
  if (file == recent.end() || !file->is_string()) co_return ids;
  QCoro::Task<nlohmann::json> reading = corpus.readJson(QStringLiteral("papers"), QString::fromStdString(file->get<std::string>()));
  const nlohmann::json list = co_await reading;
  // find() returns end() on a JSON value that is not an object, so this check also covers a file
  // with another shape.
  const auto entries = list.find("ids");
  if (entries == list.end() || !entries->is_array()) co_return ids;
  for (const nlohmann::json& entry : *entries) {
    // Takes entries from the front of the list: with a limit of 5 and 30 entries, the first five.
    if (ids.size() >= limit) break;
    ids << idText(entry);
  }
  co_return ids;
}

} // namespace

ModelTool makeSearchPapersTool(TopicHitQueue topicHits) {
  return makeArticleTool(
      QStringLiteral("arxiv_search_papers"),
      QStringLiteral("arXiv: search every paper's title and abstract. Returns id, title, date, categories, topic and link for each."),
      {{"query", {{"type", "string"}, {"description", "Words to search for."}}},
       {"category", categoryProperty()},
       {"since_year", {{"type", "integer"}, {"minimum", 1991}, {"maximum", 2100}}},
       {"limit", limitProperty()}},
      {"query"},
      [topicHits](nlohmann::json arguments, ToolRunContext context) -> QCoro::Task<ToolResult> {
        // This shared pointer lives in the coroutine's frame and keeps the corpus alive while the
        // helpers, which take it by reference, are suspended.
        const std::shared_ptr<ArticleCorpus> corpus = ArticleToolSet::corpusOf(context);
        ArticleSearchOptions options;
        options.category = textArgument(arguments, "category");
        if (options.category) {
          QCoro::Task<std::optional<ToolError>> checking = refuseUnknownCategory(*corpus, *options.category);
          if (std::optional<ToolError> refused = co_await checking) co_return *refused;
        }
        // Without the argument sinceYear stays as ArticleSearchOptions sets it; the fallback of 0
        // would only be used for a value that is not an integer.
        if (arguments.contains("since_year")) options.sinceYear = intArgument(arguments, "since_year", 0);
        QCoro::Task<QStringList> searching =
            searchIds(*corpus, textArgument(arguments, "query").value_or(QString()), limitArgument(arguments), options);
        QStringList ids = co_await searching;
        QCoro::Task<ToolResult> answering = papersResult(std::move(ids), corpus, context, topicHits);
        co_return co_await answering;
      });
}

ModelTool makeWhatsNewTool(TopicHitQueue topicHits) {
  return makeArticleTool(
      QStringLiteral("arxiv_whats_new"),
      QStringLiteral("arXiv: the newest papers in a category, or this year's papers matching a query."),
      {{"category", categoryProperty()},
       {"query", {{"type", "string"}, {"description", "Words to search this year's papers for."}}},
       {"limit", limitProperty()}},
      nlohmann::json::array(),
      [topicHits](nlohmann::json arguments, ToolRunContext context) -> QCoro::Task<ToolResult> {
        const std::optional<QString> category = textArgument(arguments, "category");
        // An empty string still counts as a given query, since textArgument returns none only for
        // an absent or non-text value.
        const std::optional<QString> query = textArgument(arguments, "query");
        // The schema marks neither argument as required, so the rule that one must be there is
        // kept here. The branches below rely on it.
        if (!category && !query)
          co_return ToolError{QStringLiteral("Give a category, a query, or both."), QStringLiteral("For example {\"category\": \"cs.LG\"}.")};
        const std::shared_ptr<ArticleCorpus> corpus = ArticleToolSet::corpusOf(context);
        if (category) {
          QCoro::Task<std::optional<ToolError>> checking = refuseUnknownCategory(*corpus, *category);
          if (std::optional<ToolError> refused = co_await checking) co_return *refused;
        }
        const int limit = limitArgument(arguments);
        QStringList ids;
        // No query means there is a category, by the check above, so dereferencing it is valid.
        if (!query) {
          QCoro::Task<QStringList> reading = recentIds(*corpus, *category, limit);
          ids = co_await reading;
        } else {
          ArticleSearchOptions options;
          // May be none, and then the search is not limited to a category.
          options.category = category;
          // The year of the index's newest data; without one the search is not narrowed.
          const nlohmann::json& index = corpus->searchIndex();
          // An index with "current_year": 2024 narrows the search to papers from 2024 on. The year
          // comes from the data and not from the clock.
          if (index.is_object() && index.contains("current_year") && index["current_year"].is_number_integer())
            options.sinceYear = intArgument(index, "current_year", 0);
          QCoro::Task<QStringList> searching = searchIds(*corpus, *query, limit, options);
          ids = co_await searching;
        }
        QCoro::Task<ToolResult> answering = papersResult(std::move(ids), corpus, context, topicHits);
        co_return co_await answering;
      });
}

} // namespace corvane
