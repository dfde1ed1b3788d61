/*
 * Follows grounding from a node's texts to a block of papers for the prompt: the texts go to a
 * scripted model for search terms, the terms are searched in a small served corpus, and the strong
 * hits are formatted and returned with their sources. GroundingServiceTest drives the whole
 * service, including early lookups, the deadline and the off switch, and counts requests to see
 * what was shared or never sent. GroundingBlockTest calls the block builder directly on an opened
 * corpus. Corpus entries have to be added to the builder before the dataset is served.
 */
#include "agent_test_support.h"
#include "articles/grounding/grounding_service.h"
#include "articles/grounding/paper_block.h"
#include "articles/grounding/search_terms_request.h"
#include "corpus_fixture.h"
#include "support/captured_log.h"

#include <vector>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

// Calls capturedLog() during start-up, before any test runs. The value is not read afterwards,
// hence the attribute.
[[maybe_unused]] const QString kLogOpened = capturedLog();

// The model's whole (not streamed) reply to a search-terms request.
QByteArray termsReply(const QString& text) {
  // The extra braces are needed: they make "choices" an array holding one object, where fewer
  // would let the JSON library build an object directly.
  return QByteArray::fromStdString(Json{{"choices", {{{"message", {{"role", "assistant"}, {"content", text.toStdString()}}}}}}}.dump());
}

class GroundingServiceTest : public CorpusFixture {
 protected:
  // 2409.12345 carries both words of "surface codes" and 2409.00001 just the first, which lets a
  // test tell a strong hit from a weak one.
  GroundingServiceTest() {
    builder.terms(QStringLiteral("2409.12345"), {{QStringLiteral("surface"), 200}, {QStringLiteral("codes"), 200}});
    builder.terms(QStringLiteral("2409.00001"), {{QStringLiteral("surface"), 100}});
    builder.terms(QStringLiteral("hep-th/9901001"), {{QStringLiteral("strings"), 100}});
  }

  void scriptTerms(const QString& reply) {
    model.server.script("/v1/chat/completions", {CannedResponse{.contentType = "application/json", .body = termsReply(reply)}});
  }

  // Builds the service on the first call and returns the same one afterwards, so a deadline counts
  // only on a test's first call. Serving the dataset this late leaves a test time to prepare the
  // server or the builder.
  GroundingService& service(std::chrono::milliseconds deadline = std::chrono::milliseconds(4000)) {
    if (!service_) {
      if (!served_) serveDataset();
      store_ = makeStore();
      std::shared_ptr<AiClient> client = model.client();
      // The callbacks read "on" and "format" through this each time they run, so a test can change
      // either after the service exists.
      service_ = std::make_unique<GroundingService>(GroundingService::Parts{
          .enabled = [this] { return on; },
          .toolsUsable = [] { return false; },
          .openCorpus = [this] { return CorpusDataset(store_).open(); },
          .recordTopicHits = [this](QStringList categories, std::shared_ptr<ArticleCorpus>) { topicHits << categories; },
          .blockFormat = [this] { return format; },
          .searchTerms = [client](SearchTermsRequest request) { return requestSearchTerms(client, std::move(request)); },
          .deadline = deadline});
    }
    return *service_;
  }

  // Opening the corpus fetches the descriptor, so this count shows how often a lookup reached the
  // corpus.
  int descriptorRequests() const { return int(server.requestedPaths().count("/topic-map/dataset.json")); }

  const QList<WeightedText> texts{{QStringLiteral("Surface codes"), 1.0}, {QStringLiteral("Quantum computing"), 0.5}};
  ScriptedModel model{QStringLiteral("openai")};
  bool on = true;
  PaperBlockFormat format = PaperBlockFormat::list;
  QList<QStringList> topicHits;
  bool served_ = false;
  std::shared_ptr<CorpusStore> store_;
  // Declared last and so destroyed first, while the members its callbacks refer to still exist.
  std::unique_ptr<GroundingService> service_;
};

const PaperSummary kSurface{QStringLiteral("2409.12345"), QStringLiteral("Surface codes"), QStringLiteral("2024"),
                            {QStringLiteral("quant-ph"), QStringLiteral("cs.IT")}, QStringLiteral("Quantum error correction"),
                            QStringLiteral("Codes on a torus."), nullptr};

TEST_F(GroundingServiceTest, AsksForTermsOnceUnstreamedAndBlocksTheStrongHitsFromTheProfilesFormat) {
  scriptTerms(QStringLiteral("node: Surface codes\ncontext: quantum"));
  for (const PaperBlockFormat blocks : {PaperBlockFormat::list, PaperBlockFormat::numbered}) {
    format = blocks;
    const std::optional<GroundingResult> result = awaitTask(service().groundInArticles(texts));
    ASSERT_TRUE(result);
    // "surface" alone is the lesser share of the query, so 2409.00001 falls below the floor.
    EXPECT_EQ(result->block, formatPaperBlock({kSurface}, blocks));
    EXPECT_EQ(result->papers, (QList<PaperSource>{{"2409.12345", "Surface codes", "https://arxiv.org/abs/2409.12345"}}));
  }
  // Two calls one after the other make two requests: a finished lookup is not kept for the next
  // call with the same texts.
  ASSERT_EQ(model.requestCount(), 2);
  const Json body = model.body(0);
  // A body without "stream" counts as not streamed as well.
  EXPECT_FALSE(body.value("stream", false));
  // The prompt is built from the texts in their given order, without their weights.
  const SearchTermsRequest asked{{QStringLiteral("Surface codes"), QStringLiteral("Quantum computing")}, {QStringLiteral("en")}, std::nullopt,
                                 std::nullopt};
  EXPECT_EQ(body.at("messages"), Json::array({{{"role", "user"}, {"content", buildSearchTermsPrompt(asked).toStdString()}}}));
  // The paper is listed under quant-ph and cs.IT, but just the first is recorded. value(0) gives
  // an empty list if nothing was recorded, so the test fails instead of reading past the end.
  EXPECT_EQ(topicHits.value(0), QStringList{QStringLiteral("quant-ph")});
}

TEST_F(GroundingServiceTest, AnEarlyLookupIsSharedByTheLaterCall) {
  scriptTerms(QStringLiteral("node: Surface codes"));
  // The task runs up to its first wait right away, so the lookup is already counted on the next
  // line. The later call has equal texts and joins it, which is why one model request and one
  // descriptor fetch serve both.
  fireAndForget(service().lookUpEarly(texts));
  EXPECT_EQ(service().inFlightCount(), 1);
  const std::optional<GroundingResult> result = awaitTask(service().groundInArticles(texts));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->papers.size(), 1);
  EXPECT_EQ(model.requestCount(), 1);
  EXPECT_EQ(descriptorRequests(), 1);
  EXPECT_EQ(service().inFlightCount(), 0);
}

TEST_F(GroundingServiceTest, AtMostEightEarlyLookupsWaitOldestDroppedFirst) {
  scriptTerms(QStringLiteral("node: Surface codes"));
  std::vector<QCoro::Task<>> lookups;
  // The number makes each text different; equal texts would share one lookup and never reach the
  // limit. The ninth pushes out the oldest, so the count stays at the limit.
  for (int i = 0; i < 9; ++i) lookups.push_back(service().lookUpEarly({{QStringLiteral("Surface codes %1").arg(i), 1.0}}));
  EXPECT_EQ(service().inFlightCount(), GroundingService::kMostInFlight);
  // The lookups run on over this fixture's server and model: they end before the fixture goes.
  for (QCoro::Task<>& lookup : lookups) awaitTask(std::move(lookup));
}

TEST_F(GroundingServiceTest, ADescriptorHeldPastTheDeadlineGivesTheEmptyResult) {
  serveDataset();
  // Keeps service() from serving the dataset again, which could replace the slow answer set up
  // below.
  served_ = true;
  const QByteArray descriptor = builder.build().value(QStringLiteral("dataset.json"));
  // A delay of 300 ms between chunks goes well past the 100 ms deadline given to the service.
  server.respond("/topic-map/dataset.json", CannedResponse{.body = descriptor, .chunkDelay = std::chrono::milliseconds(300), .chunks = 2});
  scriptTerms(QStringLiteral("node: Surface codes"));
  const std::optional<GroundingResult> result = awaitTask(service(std::chrono::milliseconds(100)).groundInArticles(texts));
  // A missed deadline gives a result that is present but empty, unlike the nullopt returned when
  // grounding is off or the texts are too general.
  EXPECT_EQ(result, GroundingResult{});
  EXPECT_TRUE(capturedLog().contains(QStringLiteral("[grounding] deadline missed")));
}

TEST_F(GroundingServiceTest, OffOrNothingSpecificGivesNoGroundingAndSendsNothing) {
  on = false;
  EXPECT_EQ(awaitTask(service().groundInArticles(texts)), std::nullopt);
  awaitTask(service().lookUpEarly(texts));
  // Switched on again so that the next call can be turned down for its text alone. The zero counts
  // at the end cover all three calls.
  on = true;
  EXPECT_EQ(awaitTask(service().groundInArticles({{QStringLiteral("Overview of the main ideas"), 1.0}})), std::nullopt);
  EXPECT_EQ(model.requestCount(), 0);
  EXPECT_EQ(descriptorRequests(), 0);
}

TEST_F(GroundingServiceTest, WithoutUsableTermsTheSpecificGivenTextsAreSearched) {
  // The reply has no "node:" line to take terms from, so the search falls back to the given texts.
  scriptTerms(QStringLiteral("What would you like?"));
  const std::optional<GroundingResult> result = awaitTask(service().groundInArticles({{QStringLiteral("Surface codes"), 1.0}, {QStringLiteral("Summary"), 1.0}}));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->papers.size(), 1);
}

} // namespace
} // namespace corvane::test

namespace corvane::test {
namespace {

class GroundingBlockTest : public CorpusFixture {
 protected:
  std::optional<GroundingResult> block(const QString& query) {
    // Serves what the builder holds at this moment, so papers must be added before this is called.
    serveDataset();
    const auto corpus = open(makeStore());
    return awaitTask(buildGroundingBlock(corpus, {{query, 1.0}}, PaperBlockFormat::numbered, {}));
  }
};

TEST_F(GroundingBlockTest, OnlyTheFirstTwoStrongHitsAreUsedAndWeakOnesNever) {
  for (int i = 1; i <= 5; ++i) {
    const QString id = QStringLiteral("2501.0000%1").arg(i);
    // "lattice" weighs 101 to 105 while "gauge" stays at 100, so a higher number ranks higher.
    // That gives ...05 and ...04 as the two best, in that order.
    builder.add({id, "Strong " + id, {"cs.LG"}, "2025-01-01", "", "", std::nullopt, nullptr});
    builder.terms(id, {{QStringLiteral("lattice"), 100 + i}, {QStringLiteral("gauge"), 100}});
  }
  // Its "lattice" weight of 255 is the highest of all, yet without "gauge" it must stay out:
  // matching more of the query counts for more than one heavy term.
  builder.add({"2501.00009", "Weak", {"cs.LG"}, "2025-01-01", "", "", std::nullopt, nullptr});
  builder.terms(QStringLiteral("2501.00009"), {{QStringLiteral("lattice"), 255}});  // about half the query's weight
  const std::optional<GroundingResult> result = block(QStringLiteral("lattice gauge"));
  ASSERT_TRUE(result);
  QStringList ids;
  for (const PaperSource& paper : result->papers) ids << paper.arxivId;
  EXPECT_EQ(ids, (QStringList{"2501.00005", "2501.00004"}));
  EXPECT_FALSE(result->block->contains(QStringLiteral("2501.00009")));
}

TEST_F(GroundingBlockTest, AFirstPaperTooLongForTheBlockGivesNoBlock) {
  // The title alone has 10001 characters. As the first paper does not fit, the answer is nullopt,
  // not a block with a shortened title.
  builder.add({"2501.00001", QString(10001, u't'), {"cs.LG"}, "2025-01-01", "", "", std::nullopt, nullptr});
  builder.terms(QStringLiteral("2501.00001"), {{QStringLiteral("lattice"), 100}});
  EXPECT_EQ(block(QStringLiteral("lattice")), std::nullopt);
}

TEST(PaperBlockProfileTest, HostedAndUnknownModelsGetTheListCatalogueFamiliesTheNumberedBlocks) {
  EXPECT_EQ(defaultModelProfile().paperBlockFormat(), PaperBlockFormat::list);
  const ModelFamilyProfile family(AgentProtocol::toolCalls, ModelFamilyProfile::OutputTokens::longAnswers, ModelFamilyProfile::Extras::none);
  EXPECT_EQ(family.paperBlockFormat(), PaperBlockFormat::numbered);
}

} // namespace
} // namespace corvane::test
