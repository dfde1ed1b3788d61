#pragma once

#include "articles/corpus/paper_record.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class ArticleCorpus;
class ArticleDataHub;
class CorpusStore;

// A paper the search found, with the name of its topic when it has one.
struct FoundPaper {
  PaperRecord paper;
  std::optional<QString> topicLabel;
};

// What a search for the Find papers dialog needs of the application's article data.
struct FindPapersParts {
  std::function<QCoro::Task<std::shared_ptr<CorpusStore>>()> store;
  std::function<void(QStringList categories, std::shared_ptr<ArticleCorpus> corpus)> recordTopicHits;
  std::function<void()> invalidateStoreSize;
};

// The 10 best papers for the query, in hit order; a hit whose record is missing is left out. The
// dataset is opened afresh; its failures are raised.
QCoro::Task<QList<FoundPaper>> findPapers(FindPapersParts parts, QString query, QHash<QString, double> weights = {});

FindPapersParts findPapersPartsOf(ArticleDataHub& articleData);

} // namespace corvane
