#pragma once

#include <QCoroTask>
#include <QDateTime>

#include <chrono>
#include <functional>
#include <memory>

namespace corvane {

class ArticleCorpus;

// The dataset grounding keeps open: the corpus of the last opening while it is under 10 minutes
// old, else a fresh opening.
class PinnedCorpus {
 public:
  using Opener = std::function<QCoro::Task<std::shared_ptr<ArticleCorpus>>()>;
  explicit PinnedCorpus(Opener open, std::function<QDateTime()> now = {}, std::chrono::minutes keep = std::chrono::minutes(10))
      : open_(std::move(open)), now_(std::move(now)), keep_(keep) {}

  QCoro::Task<std::shared_ptr<ArticleCorpus>> pinnedCorpus();

 private:
  QDateTime now() const { return now_ ? now_() : QDateTime::currentDateTimeUtc(); }

  Opener open_;
  std::function<QDateTime()> now_;
  std::chrono::minutes keep_;
  std::shared_ptr<ArticleCorpus> corpus_;
  QDateTime openedAt_;
};

} // namespace corvane
