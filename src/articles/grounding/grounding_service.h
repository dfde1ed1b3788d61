#pragma once

#include "ai/providers/chat_message.h"
#include "ai/providers/model_profile.h"
#include "articles/corpus/search_query.h"
#include "articles/grounding/search_terms_prompt.h"
#include "articles/grounding/shared_outcome.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <utility>

namespace corvane {

class ArticleCorpus;

// A prompt block listing related papers, and those papers as the answer's sources. The empty
// result (no block, no papers) means "looked, found nothing usable in time".
struct GroundingResult {
  std::optional<QString> block;
  QList<PaperSource> papers;
  bool operator==(const GroundingResult&) const = default;
};

// Grounds prompts in a few related papers for models that cannot call the article tools: asks the
// model for search terms, searches the article data, keeps at most two strong hits. Waiting for
// the data is bounded by the deadline; the model's search-terms request is not.
class GroundingService {
 public:
  struct Parts {
    std::function<bool()> enabled;
    // Whether the configured model uses the article tools instead.
    std::function<bool()> toolsUsable;
    // The current dataset, reused while it is young (the pinned corpus).
    std::function<QCoro::Task<std::shared_ptr<ArticleCorpus>>()> openCorpus;
    std::function<void(QStringList categories, std::shared_ptr<ArticleCorpus> corpus)> recordTopicHits;
    std::function<PaperBlockFormat()> blockFormat;
    // None when the model gave nothing usable; may throw.
    std::function<QCoro::Task<std::optional<QList<SearchTerm>>>(SearchTermsRequest)> searchTerms;
    std::chrono::milliseconds deadline{4000};
  };
  static constexpr int kMostInFlight = 8;

  explicit GroundingService(Parts parts) : parts_(std::move(parts)) {}

  // None: no grounding (data off, nothing specific to search, data turned off or the request
  // cancelled while reading). Otherwise the result, empty when nothing usable came in time.
  QCoro::Task<std::optional<GroundingResult>> groundInArticles(QList<WeightedText> texts, std::optional<GroundingFocus> focus = std::nullopt);
  // Starts the lookup a later `groundInArticles` with the same texts picks up, and waits for it.
  QCoro::Task<> lookUpEarly(QList<WeightedText> texts, std::optional<GroundingFocus> focus = std::nullopt);
  // Opens the current dataset ahead of time.
  QCoro::Task<> pinArticleDataEarly();

  qsizetype inFlightCount() const { return qsizetype(inFlight_.size()); }

 private:
  struct Lookup {
    SharedOutcome<std::shared_ptr<ArticleCorpus>> corpus;
    SharedOutcome<QList<WeightedText>> queryTexts;
    SharedOutcome<std::optional<GroundingResult>> result;
  };

  bool serves() const;
  Lookup startLookup(const QList<WeightedText>& texts, const std::optional<GroundingFocus>& focus);
  QCoro::Task<QList<WeightedText>> queryTextsAfter(SharedOutcome<std::shared_ptr<ArticleCorpus>> corpus, QList<WeightedText> texts,
                                                   std::optional<GroundingFocus> focus);
  QCoro::Task<std::optional<GroundingResult>> blockAfter(SharedOutcome<std::shared_ptr<ArticleCorpus>> corpus,
                                                         SharedOutcome<QList<WeightedText>> queryTexts);

  Parts parts_;
  // In insertion order, oldest first.
  std::list<std::pair<QString, Lookup>> inFlight_;
};

// The papers block for a corpus's best strong hits: at most two, within 10,000 characters.
QCoro::Task<std::optional<GroundingResult>> buildGroundingBlock(std::shared_ptr<ArticleCorpus> corpus, QList<WeightedText> weightedTexts,
                                                                PaperBlockFormat format,
                                                                std::function<void(QStringList, std::shared_ptr<ArticleCorpus>)> recordTopicHits);

} // namespace corvane
