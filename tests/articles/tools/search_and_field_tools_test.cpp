/*
 * Tests the search, what's new, related fields and novelty tools on a small corpus whose term
 * weights and category graph are set by hand. Each call goes through the registry, and its exact
 * JSON or its error is compared. Successful calls in a test draw on one read budget, since they
 * share the run's context. Data must be changed before the first call, which serves the dataset
 * and prepares the set.
 */
#include "article_tools_fixture.h"

namespace corvane::test {
namespace {

// The short form of a paper, without authors and abstract, as the search tools list it.
const QString kSurface = QStringLiteral(
    R"({"id":"2409.12345","title":"Surface codes","date":"2024-09-18","categories":["quant-ph","cs.IT"],)"
    R"("topic":"Quantum error correction","url":"https://arxiv.org/abs/2409.12345"})");
const QString kSecond = QStringLiteral(
    R"({"id":"2409.00001","title":"Second surface","date":"2024-09-01","categories":["quant-ph"],)"
    R"("topic":"Quantum error correction","url":"https://arxiv.org/abs/2409.00001"})");
const QString kNewest = QStringLiteral(
    R"({"id":"2601.00007","title":"Newest codes","date":"2026-01-05","categories":["cs.IT"],"topic":null,)"
    R"("url":"https://arxiv.org/abs/2601.00007"})");

class ArticleSearchToolsTest : public ArticleToolsFixture {
 protected:
  ArticleSearchToolsTest() {
    builder.add({"2601.00007", "Newest codes", {"cs.IT"}, "2026-01-05", "D. Author", "Codes now.", std::nullopt, nullptr});
    // "codes" is in three papers with the weights 200, 50 and 10, and "surface" in two with 90 and
    // 250. The two words thus favour different papers, which makes the ranking visible.
    builder.terms(QStringLiteral("2409.12345"), {{QStringLiteral("codes"), 200}, {QStringLiteral("surface"), 90}});
    builder.terms(QStringLiteral("2409.00001"), {{QStringLiteral("codes"), 50}, {QStringLiteral("surface"), 250}});
    builder.terms(QStringLiteral("hep-th/9901001"), {{QStringLiteral("strings"), 100}});
    builder.terms(QStringLiteral("2601.00007"), {{QStringLiteral("codes"), 10}});
    // Mixes good entries with ones to be passed over: a code that is a number, a target that is a
    // number and a paper count of 2.5. cs.XX is named by an edge but has no node.
    builder.categoryGraph = {
        {"nodes", {{{"code", "quant-ph"}}, {{"code", "cs.IT"}}, {{"code", "hep-th"}}, {{"code", "math.PR"}}, {{"code", 3}}}},
        {"edges",
         {{{"source", "quant-ph"}, {"target", "cs.IT"}, {"papers", 12}},
          {{"source", "hep-th"}, {"target", "quant-ph"}, {"papers", 30}},
          {{"source", "quant-ph"}, {"target", "gr-qc"}, {"papers", 12}},
          {{"source", "quant-ph"}, {"target", "cs.LG"}, {"papers", 2.5}},
          {{"source", "quant-ph"}, {"target", 7}, {"papers", 40}},
          {{"source", "cs.XX"}, {"target", "cs.IT"}, {"papers", 9}}}}};
  }

  // For calls that must fail. A success is reported with its payload, and an empty error is
  // returned so that the test can go on.
  static ToolError errorOf(const ToolResult& result) {
    if (const auto* error = std::get_if<ToolError>(&result)) return *error;
    ADD_FAILURE() << toolResultText(result).toStdString();
    return {};
  }
};

TEST_F(ArticleSearchToolsTest, SearchListsHitsInRankOrderWithTopicHits) {
  const ToolResult result = call(QStringLiteral("arxiv_search_papers"), {{"query", "surface codes"}});
  // "surface" is rarer than "codes", so the paper strongest in it ranks first.
  EXPECT_EQ(toolResultText(result), QStringLiteral(R"({"papers":[)") + kSecond + u',' + kSurface + u',' + kNewest + QStringLiteral("]}"));
  EXPECT_EQ(std::get<ToolSuccess>(result).touched, (QStringList{"2409.00001", "2409.12345", "2601.00007"}));
  // The categories of the hits in order of appearance, each once: quant-ph comes with the first
  // paper, and cs.IT is added by the second.
  EXPECT_EQ(topicHits, (QList<QStringList>{{QStringLiteral("quant-ph"), QStringLiteral("cs.IT")}}));
}

// The three narrowings are tried one at a time on a query that matches three papers, whose full
// order is kSurface, kSecond, kNewest.
TEST_F(ArticleSearchToolsTest, SearchNarrowsByLimitCategoryAndYear) {
  EXPECT_EQ(text(QStringLiteral("arxiv_search_papers"), {{"query", "codes"}, {"limit", 1}}),
            QStringLiteral(R"({"papers":[)") + kSurface + QStringLiteral("]}"));
  // kSurface stays although cs.IT is its second category, so a paper's whole list counts. kSecond
  // has quant-ph alone and drops out.
  EXPECT_EQ(text(QStringLiteral("arxiv_search_papers"), {{"query", "codes"}, {"category", "cs.IT"}}),
            QStringLiteral(R"({"papers":[)") + kSurface + u',' + kNewest + QStringLiteral("]}"));
  EXPECT_EQ(text(QStringLiteral("arxiv_search_papers"), {{"query", "codes"}, {"since_year", 2025}}),
            QStringLiteral(R"({"papers":[)") + kNewest + QStringLiteral("]}"));
}

// The nodes of the graph decide what is a category. The three tools must give the same message and
// the same hint.
TEST_F(ArticleSearchToolsTest, UnknownCategoriesAreRefusedEvenWhenEdgesNameThem) {
  const ToolError refusal{QStringLiteral("There is no arXiv category \"cs.XX\"."),
                          QStringLiteral("Use an arXiv category code such as cs.LG or math.PR, or leave it out.")};
  EXPECT_EQ(errorOf(call(QStringLiteral("arxiv_search_papers"), {{"query", "codes"}, {"category", "cs.XX"}})), refusal);
  EXPECT_EQ(errorOf(call(QStringLiteral("arxiv_whats_new"), {{"category", "cs.XX"}})), refusal);
  EXPECT_EQ(errorOf(call(QStringLiteral("arxiv_related_fields"), {{"category", "cs.XX"}})), refusal);
}

TEST_F(ArticleSearchToolsTest, WithoutACategoryGraphEveryCategoryIsUnknown) {
  // Done before the first call, so the dataset is served without a graph.
  builder.categoryGraph = nullptr;
  EXPECT_EQ(errorOf(call(QStringLiteral("arxiv_search_papers"), {{"query", "codes"}, {"category", "quant-ph"}})).message,
            QStringLiteral("There is no arXiv category \"quant-ph\"."));
  EXPECT_EQ(errorOf(call(QStringLiteral("arxiv_related_fields"), {{"category", "quant-ph"}})).message,
            QStringLiteral("There is no arXiv category \"quant-ph\"."));
  // A search without a category still runs.
  EXPECT_TRUE(std::holds_alternative<ToolSuccess>(call(QStringLiteral("arxiv_search_papers"), {{"query", "strings"}})));
}

TEST_F(ArticleSearchToolsTest, WhatsNewReadsTheRecentListOrSearchesTheCurrentYear) {
  // With neither a category nor a query there is nothing to look for, so the tool refuses and
  // shows an example.
  EXPECT_EQ(errorOf(call(QStringLiteral("arxiv_whats_new"), nlohmann::json::object())),
            (ToolError{QStringLiteral("Give a category, a query, or both."), QStringLiteral("For example {\"category\": \"cs.LG\"}.")}));
  EXPECT_EQ(text(QStringLiteral("arxiv_whats_new"), {{"category", "quant-ph"}, {"limit", 1}}),
            QStringLiteral(R"({"papers":[)") + kSurface + QStringLiteral("]}"));
  // A known category without recent papers is an empty success, not an error.
  EXPECT_EQ(text(QStringLiteral("arxiv_whats_new"), {{"category", "math.PR"}}), QStringLiteral(R"({"papers":[]})"));
  // Of the three papers with "codes", the one from 2026 is left.
  EXPECT_EQ(text(QStringLiteral("arxiv_whats_new"), {{"query", "codes"}}), QStringLiteral(R"({"papers":[)") + kNewest + QStringLiteral("]}"));
}

// An edge counts from either end: hep-th names quant-ph as its target and still comes first with
// 30. The edge with 40 papers would beat it, but its target is a number and is left out.
TEST_F(ArticleSearchToolsTest, RelatedFieldsRanksSharedPapersAndChargesWhatItReturns) {
  const ToolResult result = call(QStringLiteral("arxiv_related_fields"), {{"category", "quant-ph"}, {"limit", 2}});
  EXPECT_EQ(toolResultText(result),
            QStringLiteral(R"({"category":"quant-ph","related":[{"category":"hep-th","papers_in_common":30},)"
                           R"({"category":"cs.IT","papers_in_common":12}]})"));
  EXPECT_EQ(std::get<ToolSuccess>(result).touched, (QStringList{"hep-th", "cs.IT"}));
  // The budget is charged for the two fields returned and not for the edges looked through.
  EXPECT_EQ(context.usage(QStringLiteral("articles")), 2);
  EXPECT_EQ(text(QStringLiteral("arxiv_related_fields"), {{"category", "math.PR"}}), QStringLiteral(R"({"category":"math.PR","related":[]})"));
}

TEST_F(ArticleSearchToolsTest, NoveltyClaimsWithAndWithoutScores) {
  // chopped(1) takes off the closing brace of the short form, so the expected text goes on with
  // the novelty fields in the same object.
  EXPECT_EQ(text(QStringLiteral("arxiv_novelty_claims"), {{"paper_id", "2409.12345"}}),
            kSurface.chopped(1) +
                QStringLiteral(R"(,"scored":true,"new_claims":[{"claim":"Lower threshold","sentence":""}],"claims":4,"prior_papers":2,"novelty":null})"));
  // A paper without scores is still a success. It carries a note in place of the claims, so the
  // model can tell "not scored" from "nothing new".
  EXPECT_EQ(text(QStringLiteral("arxiv_novelty_claims"), {{"paper_id", "2409.00001"}}),
            kSecond.chopped(1) +
                QStringLiteral(R"(,"scored":false,"note":"Paperwick has not scored this paper's claims; only a few topics are scored so far."})"));
  // An unknown id is an error, with a hint that sends the model to the search tool.
  EXPECT_EQ(errorOf(call(QStringLiteral("arxiv_novelty_claims"), {{"paper_id", "1111.11111"}})),
            (ToolError{QStringLiteral("There is no paper 1111.11111 in the data."), QStringLiteral("Use an id from arxiv_search_papers.")}));
}

TEST_F(ArticleSearchToolsTest, TheReadLimitMetMidRunStopsEveryToolWithoutPayload) {
  // A limit of 3, of which the first search spends 2, leaves room for one more item.
  prepare(3);
  EXPECT_TRUE(std::holds_alternative<ToolSuccess>(call(QStringLiteral("arxiv_search_papers"), {{"query", "surface"}})));  // 2 papers
  const QString spent = QStringLiteral("This run has used up what it may read from this source.");
  EXPECT_EQ(errorOf(call(QStringLiteral("arxiv_related_fields"), {{"category", "quant-ph"}})).message, spent);
  // Three papers match "codes", which together with the 2 already spent makes 5.
  EXPECT_EQ(errorOf(call(QStringLiteral("arxiv_search_papers"), {{"query", "codes"}})).message, spent);
  // This fits because the two refused calls were not charged: 2 and 1 make exactly the 3 allowed.
  EXPECT_TRUE(std::holds_alternative<ToolSuccess>(call(QStringLiteral("arxiv_related_fields"), {{"category", "quant-ph"}, {"limit", 1}})));
  EXPECT_EQ(context.usage(QStringLiteral("articles")), 3);
}

TEST_F(ArticleSearchToolsTest, HitsMissingFromThePapersIndexGiveNoPapersAndNoTopicHits) {
  // Gives the search index a paper that the papers index doesn't have. The search finds its id but
  // has no title or categories to show, so it leaves the hit out.
  builder.terms(QStringLiteral("2409.99999"), {{QStringLiteral("phantom"), 100}});
  EXPECT_EQ(text(QStringLiteral("arxiv_search_papers"), {{"query", "phantom"}}), QStringLiteral(R"({"papers":[]})"));
  EXPECT_TRUE(topicHits.isEmpty());
}

TEST_F(ArticleSearchToolsTest, ThePreparedSetOffersTheFiveToolsInOrder) {
  // No tool is called in this test, so the set has to be prepared here. Before that the registry
  // is empty.
  prepare();
  EXPECT_EQ(registry.toolNames(), (QStringList{"arxiv_search_papers", "arxiv_get_papers", "arxiv_whats_new", "arxiv_related_fields",
                                               "arxiv_novelty_claims"}));
}

} // namespace
} // namespace corvane::test
