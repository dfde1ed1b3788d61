#include "articles/corpus/pinned_corpus.h"

namespace corvane {

QCoro::Task<std::shared_ptr<ArticleCorpus>> PinnedCorpus::pinnedCorpus() {
  if (corpus_ && openedAt_.msecsTo(now()) < std::chrono::milliseconds(keep_).count()) co_return corpus_;
  QCoro::Task<std::shared_ptr<ArticleCorpus>> opening = open_();
  std::shared_ptr<ArticleCorpus> corpus = co_await opening;
  corpus_ = corpus;
  openedAt_ = now();
  co_return corpus;
}

} // namespace corvane
