#pragma once

#include "articles/corpus/store_index.h"
#include "settings/topic_interest.h"
#include "articles/corpus/decode_and_verify.h"
#include "articles/store/corpus_exception.h"
#include "platform/cancel_token.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QSet>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class ArticleCorpus;
class HttpClient;

// The outcome of the latest attempt to load the dataset descriptor.
struct DatasetStatus {
  QDateTime checkedAt;
  std::optional<QString> version;
  std::optional<CorpusFailure> failure;
};

// What a store is made from. The readers are asked afresh at every request.
struct CorpusStoreOptions {
  QString cacheFolder;  // "<data directory>/corpus"
  QUrl address;         // the service's download address; empty: the article-data host
  std::optional<QSslConfiguration> tls;
  std::function<bool()> enabled;
  std::function<bool()> everUsed;
  std::function<QCoro::Task<>()> recordFirstUse;
  qint64 capBytes = 524288000;
  qint64 fileCeiling = kCorpusFileCeiling;
  std::function<qint64()> nowMs;  // empty: the wall clock
  // Told after every change of what the cache holds or of the dataset status, on the UI thread.
  std::function<void()> changed;
  // Tests break a write between the temporary file and its rename.
  std::function<void(const QString& temporaryPath)> beforeRename;
};

// The size-capped local cache of the article-data service's files: downloads a file on first
// use, checks it against the digest in its name, keeps it under the cache folder with its size
// and last use in ".store-index", and evicts the least recently used past the cap. Lives on the
// UI thread; only decoding of large files goes to a worker.
class CorpusStore : public std::enable_shared_from_this<CorpusStore> {
 public:
  // Loads the index, scans the folder (dropping leftover temporary files), evicts to the cap and
  // writes the index when any of that changed it.
  static QCoro::Task<std::shared_ptr<CorpusStore>> create(CorpusStoreOptions options);
  ~CorpusStore();

  QCoro::Task<nlohmann::json> fetchFile(QString name, bool recordsUse = false);
  QCoro::Task<nlohmann::json> fetchOrCache(QString name, bool verify);
  QCoro::Task<QByteArray> download(QString name);
  // Raises `disabled` when switched off; `notUsedYet` when never used, unless this request records
  // its use.
  void gate(bool recordsUse) const;
  QCoro::Task<> recordUse();
  bool writeAtomically(const QString& name, const QByteArray& bytes);
  void saveIndex();
  // The index write after a cache hit: on a worker, and hits while one is being written share
  // the next write.
  void saveIndexSoon();
  int evict(const QString& keep);
  void setCapBytes(qint64 capBytes);
  void dropCachedFile(const QString& name);
  qint64 totalBytes() const;
  void deleteAll();
  void cancelRequests();

  // The descriptor "dataset.json", downloaded afresh, or the stored copy when the service cannot
  // be reached; sets the dataset status.
  QCoro::Task<nlohmann::json> loadDescriptor();
  QCoro::Task<nlohmann::json> fetchCoreFile(QString version, QString name);
  // Downloads the files of the topics to keep while the cache stays under 75 % of its cap; the
  // files of pinned topics become the protected files, listed even once the budget is reached so
  // that a full cache still evicts them last. Returns the number of files downloaded.
  QCoro::Task<int> prefetchTopics(std::shared_ptr<ArticleCorpus> corpus, TopicInterest interest);

  const QString& cacheFolder() const { return options_.cacheFolder; }
  qint64 capBytes() const { return options_.capBytes; }
  const StoreIndex& index() const { return index_; }
  const QSet<QString>& protectedFiles() const { return protectedFiles_; }
  void setProtectedFiles(QSet<QString> names) { protectedFiles_ = std::move(names); }
  const std::optional<DatasetStatus>& lastDatasetStatus() const { return lastDatasetStatus_; }
  // Sets the status to now, the given version and failure (plain functions: g++ 12 mishandles
  // these temporaries inside coroutines).
  void noteDatasetStatus(std::optional<QString> version, std::optional<CorpusFailure> failure);
  // A dataset too new for this application keeps the last version known.
  void noteDatasetTooNew();
  qint64 nowMs() const;

 private:
  explicit CorpusStore(CorpusStoreOptions options);
  void loadIndex();
  bool scanFolder();
  QString pathOf(const QString& name) const;
  QCoro::Task<> writeIndexInBackground();
  void announceChange() const;

  CorpusStoreOptions options_;
  std::unique_ptr<HttpClient> http_;
  std::shared_ptr<CancelToken> cancel_ = CancelToken::create();
  QSet<QString> protectedFiles_;
  StoreIndex index_;
  std::optional<DatasetStatus> lastDatasetStatus_;
  bool indexWriteRunning_ = false;
  bool indexWriteAgain_ = false;
};

// The text before the first "/" of a relative name ("papers", "search", "core").
QString corpusPart(const QString& name);

} // namespace corvane
