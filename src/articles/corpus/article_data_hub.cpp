/*
 * Connects the article-data settings, topic usage and topic statistics to one CorpusStore that is
 * created on first demand. The callbacks look up the store and the settings when they are called,
 * so changes to either are seen without rewiring. store() starts the creation or waits for one in
 * progress; createStore then publishes the store and emits storeReady.
 */
#include "articles/corpus/article_data_hub.h"

#include "app/log/fire_and_forget.h"

#include <QCoroSignal>
#include <QPointer>

namespace corvane {

ArticleDataHub::ArticleDataHub(TrackedSettings& trackedSettings, Options options)
    : settings(trackedSettings,
               {.applyCapIfStoreExists = [this](qint64 cap) { if (store_) store_->setCapBytes(cap); },
                .recomputeUsedSize = [this] { invalidateStoreSize(); },
                .cancelStoreRequests = [this] { if (store_) store_->cancelRequests(); }}),
      topics(trackedSettings),
      topicStats({.enabled = [this] { return settings.value().enabled; },
                  .everUsed = [this] { return settings.value().everUsed; },
                  .recordHits = [this](QStringList categories) { return topics.recordHits(std::move(categories)); },
                  .interest = [this] { return topics.value(); },
                  .store = [this] { return store(); }}),
      options_(std::move(options)) {}

// Runs while the members are still alive, so the callbacks held by topicStats still have something
// to reach.
ArticleDataHub::~ArticleDataHub() { topicStats.dispose(); }

void ArticleDataHub::loadAtUnlock() {
  fireAndForget(settings.load());
  fireAndForget(topics.load());
}

QCoro::Task<std::shared_ptr<CorpusStore>> ArticleDataHub::store() {
  if (!store_) {
    if (creating_) {
      auto ready = qCoro(this, &ArticleDataHub::storeReady);
      co_await ready;
    } else {
      QCoro::Task<> creating = createStore();
      co_await creating;
    }
  }
  // A copy: g++ 12 moves from a member named in co_return.
  std::shared_ptr<CorpusStore> current = store_;
  co_return current;
}

QCoro::Task<> ArticleDataHub::createStore() {
  // Set before the first suspension, so a store() call made in the meantime waits for storeReady
  // instead of creating a second store.
  creating_ = true;
  QPointer<ArticleDataHub> self(this);
  try {
    QCoro::Task<> waiting = settings.loaded();
    co_await waiting;
  } catch (...) {
    // The defaults stand; the switch still gates every request.
  }
  // The hub may be destroyed during a wait, so this is tested before a member is used again.
  if (!self) co_return;
  CorpusStoreOptions storeOptions;
  storeOptions.cacheFolder = options_.dataDirectory() + QStringLiteral("/corpus");
  storeOptions.address = options_.address;
  storeOptions.tls = options_.tls;
  storeOptions.enabled = [this] { return settings.value().enabled; };
  storeOptions.everUsed = [this] { return settings.value().everUsed; };
  storeOptions.recordFirstUse = [this] { return settings.markEverUsed(); };
  // Read after the wait for the settings; later cap changes reach the store through
  // applyCapIfStoreExists.
  storeOptions.capBytes = settings.value().capBytes;
  // Downloads, evictions, deletion and dataset checks all change what the settings show.
  storeOptions.changed = [self] {
    if (self) self->invalidateStoreSize();
  };
  QCoro::Task<std::shared_ptr<CorpusStore>> creating = CorpusStore::create(std::move(storeOptions));
  std::shared_ptr<CorpusStore> created = co_await creating;
  if (!self) co_return;
  // Must be set before the signal, since callers waiting in store() read it when they resume.
  store_ = std::move(created);
  creating_ = false;
  emit storeReady();
}

QCoro::Task<qint64> ArticleDataHub::countStoreSize() {
  QPointer<ArticleDataHub> self(this);
  QCoro::Task<std::shared_ptr<CorpusStore>> awaiting = store();
  const std::shared_ptr<CorpusStore> current = co_await awaiting;
  const qint64 size = current->totalBytes();
  if (self) {
    storeSize_ = size;
    emit storeSizeChanged();
  }
  co_return size;
}

void ArticleDataHub::invalidateStoreSize() {
  // Counting never creates the store: until something needs it, the size waits to be asked for.
  storeSize_ = store_ ? std::optional(store_->totalBytes()) : std::nullopt;
  emit storeSizeChanged();
}

} // namespace corvane
