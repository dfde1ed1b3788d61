#pragma once

#include "articles/corpus/article_topic_stats.h"
#include "articles/corpus/corpus_store.h"
#include "settings/article_data_settings_notifier.h"
#include "settings/topic_usage_notifier.h"

#include <QCoroTask>
#include <QObject>
#include <QSslConfiguration>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class TrackedSettings;

// Everything of the article data one run shares: its two settings holders, the cache store (made
// once, on first demand, after the settings of this session are loaded, so a switch stored off
// never reads as its default), the topic refresher and the store's size as the settings screen
// shows it.
class ArticleDataHub : public QObject {
  Q_OBJECT

 public:
  struct Options {
    std::function<QString()> dataDirectory;
    QUrl address;  // empty: the article-data host
    std::optional<QSslConfiguration> tls;
  };

  ArticleDataHub(TrackedSettings& settings, Options options);
  ~ArticleDataHub() override;

  // Starts both settings loads; called at each unlock.
  void loadAtUnlock();
  QCoro::Task<std::shared_ptr<CorpusStore>> store();
  const std::shared_ptr<CorpusStore>& existingStore() const { return store_; }

  // The cache's size in bytes; none until counted while the store does not exist yet.
  const std::optional<qint64>& storeSize() const { return storeSize_; }
  QCoro::Task<qint64> countStoreSize();
  // Counts again (after a cap change, a deletion, a search); the store calls it after each change
  // of its files or of its dataset status.
  void invalidateStoreSize();

  ArticleDataSettingsNotifier settings;
  TopicUsageNotifier topics;
  ArticleTopicStats topicStats;

 signals:
  void storeReady();
  // The size, or the store's dataset status, changed.
  void storeSizeChanged();

 private:
  QCoro::Task<> createStore();

  Options options_;
  std::shared_ptr<CorpusStore> store_;
  bool creating_ = false;
  std::optional<qint64> storeSize_;
};

} // namespace corvane
