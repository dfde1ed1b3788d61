/*
 * Turns weighted query texts into a prompt block of related papers by chaining three shared
 * outcomes: the opened corpus, the query texts and the finished block. A lookup started early is
 * held in inFlight_ under a key made from its texts and focus, and a later groundInArticles call
 * with an equal key takes it over instead of starting its own. In that call the waits for the
 * corpus and for the block share one deadline, while the wait for the query texts between them has
 * no limit. The outcomes run on their own, so a call that gives up does not stop the work beneath
 * it.
 */
#include "articles/grounding/grounding_service.h"

#include "app/log/log.h"
#include "articles/corpus/article_corpus.h"
#include "articles/corpus/find_papers.h"
#include "articles/grounding/paper_block.h"
#include "articles/store/corpus_exception.h"
#include "view/arxiv_abstract_url.h"

#include <QElapsedTimer>

#include <algorithm>
#include <vector>

namespace corvane {
namespace {

// Well above kMostPapers, so that weak candidates can be dropped and strong ones further down the
// hits can still fill the block.
constexpr int kCandidateLimit = 20;
constexpr int kMostQueryTerms = 6;
constexpr int kMostPapers = 2;
constexpr qsizetype kBlockLimit = 10000;

std::chrono::milliseconds elapsed(const QElapsedTimer& timer) { return std::chrono::milliseconds(timer.elapsed()); }

} // namespace

// Searches with the weighted terms, keeps strong hits in the order the search returned them, reads
// their records and formats as many as fit. Gives none when no hit is strong, when no record could
// be read, or when the first paper alone already exceeds the size limit.
QCoro::Task<std::optional<GroundingResult>> buildGroundingBlock(std::shared_ptr<ArticleCorpus> corpus, QList<WeightedText> weightedTexts,
                                                                PaperBlockFormat format,
                                                                std::function<void(QStringList, std::shared_ptr<ArticleCorpus>)> recordTopicHits) {
  const WeightedQuery query = weightedQuery(weightedTexts);
  ArticleSearchOptions options;
  options.weights = query.weights;
  options.maxTerms = kMostQueryTerms;
  QCoro::Task<std::vector<ArticleHit>> searching = corpus->search(query.query, kCandidateLimit, options);
  const std::vector<ArticleHit> hits = co_await searching;
  std::vector<ArticleHit> kept;
  for (const ArticleHit& hit : hits) {
    if (isStrongHit(hit) && kept.size() < std::size_t(kMostPapers)) kept.push_back(hit);
  }
  if (kept.size() < hits.size())
    Log::debug(QStringLiteral("[grounding] some candidates fell below the coverage floor"),
               {CountLogField(QStringLiteral("kept"), qint64(kept.size())), CountLogField(QStringLiteral("candidates"), qint64(hits.size()))});
  if (kept.empty()) co_return std::nullopt;

  QStringList ids;
  for (const ArticleHit& hit : kept) ids << hit.id;
  QCoro::Task<QList<FoundPaper>> reading = readFoundPapers(corpus, ids);
  const QList<FoundPaper> found = co_await reading;
  QList<PaperSummary> summaries;
  QList<QStringList> categories;
  for (const FoundPaper& entry : found) {
    categories << entry.paper.categories;
    summaries << paperSummary(entry.paper, entry.topicLabel, nullptr);
  }
  // Topic hits are recorded for the papers that were read, before the size limit applies, so a
  // paper later left out of the block still counts. The callback is optional.
  if (!summaries.isEmpty() && recordTopicHits) recordTopicHits(primaryCategories(categories), corpus);

  std::optional<QString> block;
  qsizetype papersInBlock = 0;
  // Formats the first paper, then the first two, and keeps the last text that fits. If one paper
  // gives 7,000 characters and two give 11,000, the block holds the first paper only and
  // papersInBlock is 1. The size includes the instructions around the papers.
  for (qsizetype count = 1; count <= summaries.size(); ++count) {
    QString text = formatPaperBlock(summaries.first(count), format);
    if (text.size() > kBlockLimit) break;
    block = std::move(text);
    papersInBlock = count;
  }
  if (!block) co_return std::nullopt;
  Log::debug(QStringLiteral("[grounding] block built"),
             {CharCountLogField(QStringLiteral("text"), *block), CountLogField(QStringLiteral("papers"), papersInBlock)});
  // The sources stop at papersInBlock, so the answer does not list a paper that was cut from the
  // prompt.
  GroundingResult result{block, {}};
  for (qsizetype i = 0; i < papersInBlock; ++i) {
    const PaperSummary& paper = summaries[i];
    result.papers << PaperSource{paper.id, paper.title, arxivAbstractUrl(paper.id).toString()};
  }
  co_return result;
}

// An unset toolsUsable counts as "tools not usable", so enabled alone decides then. enabled is
// called without a check and must be set.
bool GroundingService::serves() const { return parts_.enabled() && !(parts_.toolsUsable && parts_.toolsUsable()); }

// Waits for the corpus first because the request names its index languages. A corpus failure is
// rethrown outside the try below, so it fails this outcome too instead of falling back to the path
// texts.
QCoro::Task<QList<WeightedText>> GroundingService::queryTextsAfter(SharedOutcome<std::shared_ptr<ArticleCorpus>> corpusOutcome,
                                                                   QList<WeightedText> texts, std::optional<GroundingFocus> focus) {
  QCoro::Task<std::optional<std::shared_ptr<ArticleCorpus>>> opening = corpusOutcome.wait();
  const std::shared_ptr<ArticleCorpus> corpus = (co_await opening).value_or(nullptr);
  SearchTermsRequest request;
  // The prompt reads the first entry as the node and the rest as its ancestors up to the root, so
  // the texts must arrive in that order.
  for (const WeightedText& text : texts) request.nodePath << text.text;
  request.languages = indexLanguages(*corpus);
  if (focus) {
    request.question = focus->question;
    request.previousQuestion = focus->previousQuestion;
  }
  std::optional<QList<SearchTerm>> terms;
  // A failed request is logged and leaves terms empty, which leads to the same fallback as a reply
  // without usable terms.
  try {
    QCoro::Task<std::optional<QList<SearchTerm>>> asking = parts_.searchTerms(std::move(request));
    terms = co_await asking;
  } catch (...) {
    Log::warn(QStringLiteral("[grounding] search terms failed"), {ErrorKindLogField(QStringLiteral("err"), std::current_exception())});
  }
  QList<WeightedText> fromModel;
  for (const SearchTerm& term : terms.value_or(QList<SearchTerm>())) {
    // Main terms weigh 1.0 and context terms 0.5. One surviving model term is enough to replace
    // the path texts entirely; the two sources are not mixed.
    if (hasSpecificWord(term.term)) fromModel.append({term.term, term.main ? 1.0 : 0.5});
  }
  if (!fromModel.isEmpty()) {
    Log::debug(QStringLiteral("[grounding] terms"),
               {EnumLogField(QStringLiteral("from"), QStringLiteral("model")), CountLogField(QStringLiteral("n"), fromModel.size())});
    co_return fromModel;
  }
  Log::debug(QStringLiteral("[grounding] terms"), {EnumLogField(QStringLiteral("from"), QStringLiteral("path"))});
  QList<WeightedText> fromPath;
  for (const WeightedText& text : texts) {
    if (hasSpecificWord(text.text)) fromPath.append(text);
  }
  co_return fromPath;
}

// A failure of either awaited outcome leaves this coroutine as an exception and so becomes the
// failure of the result outcome, where groundInArticles meets it.
QCoro::Task<std::optional<GroundingResult>> GroundingService::blockAfter(SharedOutcome<std::shared_ptr<ArticleCorpus>> corpusOutcome,
                                                                         SharedOutcome<QList<WeightedText>> queryTexts) {
  QCoro::Task<std::optional<std::shared_ptr<ArticleCorpus>>> opening = corpusOutcome.wait();
  const std::shared_ptr<ArticleCorpus> corpus = (co_await opening).value_or(nullptr);
  QCoro::Task<std::optional<QList<WeightedText>>> computing = queryTexts.wait();
  const QList<WeightedText> texts = (co_await computing).value_or(QList<WeightedText>());
  QCoro::Task<std::optional<GroundingResult>> building =
      buildGroundingBlock(corpus, texts, parts_.blockFormat ? parts_.blockFormat() : PaperBlockFormat::list, parts_.recordTopicHits);
  co_return co_await building;
}

// The corpus is opened once and its outcome is handed to both later stages, so the three must be
// created in this order. Copies of a SharedOutcome share one state, which is why the returned
// Lookup sees the same work.
GroundingService::Lookup GroundingService::startLookup(const QList<WeightedText>& texts, const std::optional<GroundingFocus>& focus) {
  auto corpus = SharedOutcome<std::shared_ptr<ArticleCorpus>>::of(parts_.openCorpus());
  auto queryTexts = SharedOutcome<QList<WeightedText>>::of(queryTextsAfter(corpus, texts, focus));
  auto result = SharedOutcome<std::optional<GroundingResult>>::of(blockAfter(corpus, queryTexts));
  return Lookup{corpus, queryTexts, result};
}

QCoro::Task<std::optional<GroundingResult>> GroundingService::groundInArticles(QList<WeightedText> texts,
                                                                               std::optional<GroundingFocus> focus) {
  // Checks enabled only; unlike the early methods, it does not ask toolsUsable.
  if (!parts_.enabled()) co_return std::nullopt;
  if (!anyHasSpecificWord(texts, focus)) co_return std::nullopt;
  QElapsedTimer sinceStart;
  sinceStart.start();
  const QString key = groundingKey(texts, focus);
  const auto early = std::find_if(inFlight_.begin(), inFlight_.end(), [&](const auto& entry) { return entry.first == key; });
  std::optional<Lookup> found;
  if (early != inFlight_.end()) {
    // Copied before the erase destroys the entry. The copy shares the same outcomes, so work
    // already under way is kept.
    found = early->second;
    inFlight_.erase(early);  // an early lookup serves one call
  }
  const Lookup lookup = found ? *found : startLookup(texts, focus);
  const std::chrono::milliseconds deadline = parts_.deadline;
  const auto missed = [&] {
    Log::warn(QStringLiteral("[grounding] deadline missed"), {DurationLogField(QStringLiteral("deadline"), deadline)});
    return std::optional<GroundingResult>(GroundingResult{});
  };
  try {
    QElapsedTimer stopwatch;
    stopwatch.start();
    QCoro::Task<std::optional<std::shared_ptr<ArticleCorpus>>> opening = lookup.corpus.wait(deadline);
    if (!co_await opening) co_return missed();
    const std::chrono::milliseconds spent = elapsed(stopwatch);
    // The model's search-terms request does not count against the deadline.
    QCoro::Task<std::optional<QList<WeightedText>>> computing = lookup.queryTexts.wait();
    // The texts are not needed here, since blockAfter reads them itself; waiting only keeps their
    // time out of the deadline. Their failure, including one passed on from the corpus, is
    // rethrown here.
    co_await computing;
    // Gets what the corpus wait left over: with a 4000 ms deadline and 1500 ms spent, 2500 ms
    // remain. At zero, a result that has already settled is still returned.
    QCoro::Task<std::optional<std::optional<GroundingResult>>> building = lookup.result.wait(std::max(deadline - spent, std::chrono::milliseconds(0)));
    // The outer optional is empty when time ran out, the inner one when no paper was usable. Both
    // end as the empty result, but only the first is logged as a missed deadline.
    const std::optional<std::optional<GroundingResult>> result = co_await building;
    if (!result) co_return missed();
    const GroundingResult grounded = result->value_or(GroundingResult{});
    Log::debug(QStringLiteral("[grounding] added"),
               {CountLogField(QStringLiteral("papers"), grounded.papers.size()),
                CountLogField(QStringLiteral("chars"), grounded.block ? grounded.block->size() : 0),
                DurationLogField(QStringLiteral("ms"), elapsed(sinceStart))});
    co_return grounded;
  } catch (const CorpusException& error) {
    Log::warn(QStringLiteral("[grounding] without article data"), {EnumLogField(QStringLiteral("reason"), error.failure())});
    if (error.failure() == CorpusFailure::disabled || error.failure() == CorpusFailure::cancelled) co_return std::nullopt;
    co_return GroundingResult{};
  } catch (...) {
    Log::warn(QStringLiteral("[grounding] without article data"), {ErrorKindLogField(QStringLiteral("err"), std::current_exception())});
    co_return GroundingResult{};
  }
}

// Joins a held lookup with the same key rather than starting a second one. The entry stays in
// inFlight_ after it settles, until groundInArticles takes it or newer lookups push it out.
QCoro::Task<> GroundingService::lookUpEarly(QList<WeightedText> texts, std::optional<GroundingFocus> focus) {
  if (!serves() || !anyHasSpecificWord(texts, focus)) co_return;
  const QString key = groundingKey(texts, focus);
  auto entry = std::find_if(inFlight_.begin(), inFlight_.end(), [&](const auto& e) { return e.first == key; });
  SharedOutcome<std::optional<GroundingResult>> result;
  if (entry != inFlight_.end()) {
    result = entry->second.result;
  } else {
    while (qsizetype(inFlight_.size()) >= kMostInFlight) inFlight_.pop_front();
    // The loop above has made room by dropping the oldest entries. A dropped lookup still runs to
    // its end, but no later call can find it.
    inFlight_.emplace_back(key, startLookup(texts, focus));
    // A copy of the handle, so the wait below stays valid if the entry is taken or dropped in the
    // meantime.
    result = inFlight_.back().second.result;
  }
  try {
    QCoro::Task<std::optional<std::optional<GroundingResult>>> waiting = result.wait();
    co_await waiting;
  } catch (...) {
    // Logged only, because the shared outcome keeps the error and rethrows it to the
    // groundInArticles call that takes this entry.
    Log::debug(QStringLiteral("[grounding] early lookup failed"), {ErrorKindLogField(QStringLiteral("err"), std::current_exception())});
  }
}

QCoro::Task<> GroundingService::pinArticleDataEarly() {
  if (!serves()) co_return;
  try {
    // The corpus itself is not used here; the gain is that openCorpus can reuse the young dataset
    // for a lookup that follows.
    QCoro::Task<std::shared_ptr<ArticleCorpus>> opening = parts_.openCorpus();
    co_await opening;
  } catch (...) {
    Log::warn(QStringLiteral("[grounding] early pin not started"), {ErrorKindLogField(QStringLiteral("err"), std::current_exception())});
  }
}

} // namespace corvane
