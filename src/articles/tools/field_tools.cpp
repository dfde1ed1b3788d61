/*
 * Builds two tools that answer from the run's corpus: one lists the categories sharing papers with
 * a given category, the other reports the new claims of one paper. Each factory passes a name, a
 * description, the argument schema and a coroutine to makeArticleTool. The coroutine reads its
 * arguments, takes the corpus that ArticleToolSet::prepare attached to the run, and returns either
 * a JSON payload with the categories it touched or an error the model can act on.
 */
#include "articles/tools/field_tools.h"

#include "ai/providers/tools/source_tools.h"
#include "ai/providers/tools/tool_context.h"
#include "articles/corpus/article_corpus.h"
#include "articles/tools/article_tool_set.h"
#include "articles/tools/tool_arguments.h"

namespace corvane {

ModelTool makeRelatedFieldsTool() {
  return makeArticleTool(
      QStringLiteral("arxiv_related_fields"),
      QStringLiteral("arXiv: the categories most often shared with one, by papers in common."),
      {{"category", categoryProperty()}, {"limit", limitProperty()}},
      {"category"},
      [](nlohmann::json arguments, ToolRunContext context) -> QCoro::Task<ToolResult> {
        // A missing category becomes an empty string, so it goes through the same check against
        // the graph as a misspelled one.
        const QString category = textArgument(arguments, "category").value_or(QString());
        // The corpus is used without a null check; this relies on ArticleToolSet::tools, which
        // returns no tools while the run has no corpus.
        const std::shared_ptr<ArticleCorpus> corpus = ArticleToolSet::corpusOf(context);
        QCoro::Task<std::shared_ptr<const CategoryGraph>> reading = corpus->categoryGraph();
        const std::shared_ptr<const CategoryGraph> graph = co_await reading;
        if (!graph->codes.contains(category)) co_return unknownCategory(category);
        const auto related = relatedCategories(*graph, category, limitArgument(arguments));
        // What it returns counts against the run's read limit like the papers of the other tools.
        context.chargeRead(qint64(related.size()));
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        // Collects the codes returned as related, each once. The category that was asked about is
        // not added here.
        QStringList touched;
        for (const auto& [code, papers] : related) {
          list.push_back({{"category", code.toStdString()}, {"papers_in_common", papers}});
          if (!touched.contains(code)) touched << code;
        }
        co_return ToolSuccess{nlohmann::ordered_json{{"category", category.toStdString()}, {"related", list}}, touched};
      });
}

ModelTool makeNoveltyClaimsTool() {
  return makeArticleTool(
      QStringLiteral("arxiv_novelty_claims"),
      QStringLiteral("arXiv: what a paper claims that no earlier paper of its topic had, where Paperwick scored it."),
      {{"paper_id", {{"type", "string"}, {"description", "An arXiv id, e.g. 2409.12345."}}}},
      {"paper_id"},
      [](nlohmann::json arguments, ToolRunContext context) -> QCoro::Task<ToolResult> {
        const QString id = textArgument(arguments, "paper_id").value_or(QString());
        const std::shared_ptr<ArticleCorpus> corpus = ArticleToolSet::corpusOf(context);
        QCoro::Task<PaperLookup> looking = lookUpPapers(*corpus, {id}, false, context);
        const PaperLookup lookup = co_await looking;
        // An unknown id is answered with an error that names the tool to get valid ids from, and
        // the check ensures that `found` has a first entry below.
        if (lookup.found.isEmpty())
          co_return ToolError{QStringLiteral("There is no paper ") + id + QStringLiteral(" in the data."),
                              QStringLiteral("Use an id from arxiv_search_papers.")};
        // One id was looked up, so the first record is the paper's. The payload starts as a copy
        // of it, and the novelty fields are added beside its own.
        nlohmann::ordered_json payload = lookup.records.at(0);
        const std::optional<NoveltyInfo>& novelty = lookup.found.first().novelty;
        // A paper without scores is still a success: `scored` is false and the note says why, so
        // that missing claims are not read as a paper with nothing new.
        if (!novelty) {
          payload["scored"] = false;
          payload["note"] = "Paperwick has not scored this paper's claims; only a few topics are scored so far.";
        } else {
          nlohmann::ordered_json claims = nlohmann::ordered_json::array();
          for (const NoveltyClaim& claim : novelty->claims)
            claims.push_back({{"claim", claim.claim.toStdString()}, {"sentence", claim.sentence.toStdString()}});
          payload["scored"] = true;
          payload["new_claims"] = claims;
          // This is the stored claim count, not the length of `new_claims`, so the two numbers can
          // differ.
          payload["claims"] = novelty->claimCount;
          payload["prior_papers"] = novelty->priorPaperCount;
          // A scored paper without a score value gets a JSON null, which keeps the key present in
          // the payload.
          payload["novelty"] = novelty->score ? nlohmann::ordered_json(*novelty->score) : nlohmann::ordered_json();
        }
        co_return ToolSuccess{payload, lookup.touched};
      });
}

} // namespace corvane
