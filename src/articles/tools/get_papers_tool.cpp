/*
 * Answers a model's list of arXiv ids with full paper records. The handler turns the ids into
 * strings, hands them to lookUpPapers and packs its records, its missing ids and the touched ids
 * into one success. An id that is not found is therefore part of the answer and does not fail the
 * call.
 */
#include "articles/tools/get_papers_tool.h"

#include "ai/providers/tools/source_tools.h"
#include "ai/providers/tools/tool_context.h"
#include "articles/corpus/article_corpus.h"
#include "articles/tools/article_tool_set.h"
#include "articles/tools/paper_lookup.h"

namespace corvane {
namespace {

constexpr std::size_t kMostIds = 5;

// A string is taken as it is, because dump() would wrap it in quotes. Anything else becomes its
// JSON text: the number 1706.5 gives "1706.5".
QString idText(const nlohmann::json& value) {
  return QString::fromStdString(value.is_string() ? value.get<std::string>() : value.dump());
}

} // namespace

ModelTool makeGetPapersTool() {
  return makeArticleTool(
      QStringLiteral("arxiv_get_papers"),
      QStringLiteral("arXiv: the full records of up to 5 papers by id \u2014 authors and abstract as well."),
      {{"ids", {{"type", "array"}, {"items", {{"type", "string"}}}, {"description", "arXiv ids, e.g. 1706.03762."}}}},
      {"ids"},
      [](nlohmann::json arguments, ToolRunContext context) -> QCoro::Task<ToolResult> {
        QStringList ids;
        const nlohmann::json& given = arguments["ids"];
        // Ids past the fifth are not looked up. A value that is not an array gives no ids, and so
        // two empty lists.
        for (std::size_t i = 0; given.is_array() && i < std::min(given.size(), kMostIds); ++i) ids << idText(given[i]);
        const std::shared_ptr<ArticleCorpus> corpus = ArticleToolSet::corpusOf(context);
        QCoro::Task<PaperLookup> looking = lookUpPapers(*corpus, ids, true, context);
        const PaperLookup lookup = co_await looking;
        nlohmann::ordered_json notFound = nlohmann::ordered_json::array();
        for (const QString& id : lookup.notFound) notFound.push_back(id.toStdString());
        co_return ToolSuccess{nlohmann::ordered_json{{"papers", lookup.records}, {"not_found", notFound}}, lookup.touched};
      });
}

} // namespace corvane
