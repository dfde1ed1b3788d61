#include "articles/corpus/pinned_corpus.h"

namespace corvane {

QCoro::Task<std::shared_ptr<ArticleCorpus>> PinnedCorpus::pinnedCorpus() {
  if (corpus_ && openedAt_.msecsTo(now()) < std::chrono::milliseconds(keep_).count()) {
    // A copy: g++ 12 moves from a member named in co_return.
    std::shared_ptr<ArticleCorpus> kept = corpus_;
    co_return kept;
  }
  QCoro::Task<std::shared_ptr<ArticleCorpus>> opening = open_();
  std::shared_ptr<ArticleCorpus> corpus = co_await opening;
  corpus_ = corpus;
  openedAt_ = now();
  co_return corpus;
}

} // namespace corvane
