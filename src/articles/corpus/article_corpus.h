#pragma once

#include "articles/corpus/category_graph.h"
#include "articles/corpus/paper_record.h"
#include "articles/corpus/search_scoring.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <list>
#include <memory>
#include <optional>
#include <unordered_map>

namespace corvane {

class CorpusStore;

// What narrows an article search beyond its query and limit.
struct ArticleSearchOptions {
  QHash<QString, double> weights;  // a term not named weighs 1
  std::optional<QString> category;
  std::optional<int> maxTerms;
  std::optional<int> sinceYear;
};

// What a valid descriptor names: its version and its two index files.
struct DescriptorNames {
  QString version;
  QString papersIndex;
  QString searchIndex;
};
// Raises `format` at "pin" for a descriptor of the wrong shape and `tooNew` for a format version
// above this application's (descriptor 1, core 5, papers 2, search 4).
DescriptorNames checkDescriptor(const nlohmann::json& descriptor);
// Raises `format` at "pin" unless the index is an object of the dataset's version.
void checkDatasetIndex(const nlohmann::json& index, const QString& version);

// One opened dataset version: its papers and search indexes, the files decoded through it (the
// 512 most recently used) and its topic labels once asked for. Each read holds the corpus until it
// ends: a caller that gives up on a read (a failed sibling, a closed dialog) lets its task go on
// unawaited, so the corpus must not go with the caller's last reference.
class ArticleCorpus : public std::enable_shared_from_this<ArticleCorpus> {
 public:
  static constexpr qsizetype kDecodedFileLimit = 512;

  ArticleCorpus(std::shared_ptr<CorpusStore> store, QString version, nlohmann::json papersIndex, nlohmann::json searchIndex);

  const QString& version() const { return version_; }
  const nlohmann::json& papersIndex() const { return papersIndex_; }
  const nlohmann::json& searchIndex() const { return searchIndex_; }
  CorpusStore& store() const { return *store_; }

  // The decoded object of "<kind>/<name>" ("papers" or "search"); `format` at "read" when the
  // file is no object.
  QCoro::Task<nlohmann::json> readJson(QString kind, QString name);
  // The same without a copy: the decoded file as the corpus keeps it, for reads of large files
  // that only look things up in them.
  QCoro::Task<std::shared_ptr<const nlohmann::json>> readShared(QString kind, QString name);
  QCoro::Task<std::optional<QString>> topicLabel(QString arxivId);
  QCoro::Task<std::optional<PaperRecord>> paperRecord(QString arxivId);
  // The core file "categories.json", read once; empty when it cannot be read, unless the data was
  // turned off or the read cancelled, which are raised.
  QCoro::Task<std::shared_ptr<const CategoryGraph>> categoryGraph();
  // The files to keep offline for a category: its recent papers and its search segments.
  QCoro::Task<QStringList> topicFiles(QString category, bool pinned);
  // The best `limit` papers for the query's terms, reading only the files those terms and at most
  // five categories need; any file that cannot be read fails the whole search.
  QCoro::Task<std::vector<ArticleHit>> search(QString query, int limit, ArticleSearchOptions options = {});

  qsizetype decodedFileCount() const { return qsizetype(decoded_.size()); }
  bool holdsDecoded(const QString& key) const { return decodedByKey_.contains(key); }

 private:
  QCoro::Task<> loadLabels();

  std::shared_ptr<CorpusStore> store_;
  QString version_;
  nlohmann::json papersIndex_;
  nlohmann::json searchIndex_;
  // Most recently used first.
  std::list<std::pair<QString, std::shared_ptr<const nlohmann::json>>> decoded_;
  QHash<QString, std::list<std::pair<QString, std::shared_ptr<const nlohmann::json>>>::iterator> decodedByKey_;
  std::optional<QHash<qint64, QString>> labels_;
  std::shared_ptr<const CategoryGraph> categoryGraph_;
};

// Opens the current dataset on a store: the descriptor afresh, its format versions checked, and
// both indexes fetched.
class CorpusDataset {
 public:
  explicit CorpusDataset(std::shared_ptr<CorpusStore> store) : store_(std::move(store)) {}
  QCoro::Task<std::shared_ptr<ArticleCorpus>> open();

 private:
  std::shared_ptr<CorpusStore> store_;
};

} // namespace corvane
