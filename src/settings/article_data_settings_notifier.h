#pragma once

#include <QCoroTask>
#include <QObject>

#include <nlohmann/json.hpp>

#include <functional>

namespace corvane {

class TrackedSettings;

struct ArticleDataSettings {
  bool enabled = true;
  bool everUsed = false;
  qint64 capBytes = 524288000;
  bool operator==(const ArticleDataSettings&) const = default;
};

// The article-data switches and cache cap. A load never overwrites a key changed locally after
// the load began, and a newer load makes an older one stop.
class ArticleDataSettingsNotifier : public QObject {
  Q_OBJECT

 public:
  // What the article-data cache needs told after a load: its cap (only when the cache store
  // already exists; the load never creates it) and a recount of its used size.
  struct CacheHooks {
    std::function<void(qint64 capBytes)> applyCapIfStoreExists;
    std::function<void()> recomputeUsedSize;
    // Ends the store's running downloads when the switch goes off (only when the store exists).
    std::function<void()> cancelStoreRequests;
  };

  ArticleDataSettingsNotifier(TrackedSettings& settings, CacheHooks hooks) : settings_(settings), hooks_(std::move(hooks)) {}

  const ArticleDataSettings& value() const { return value_; }
  void build();
  QCoro::Task<> load();
  // Returns once the newest load has ended (at once when none is running).
  QCoro::Task<> loaded();
  QCoro::Task<> setEnabled(bool enabled);
  QCoro::Task<> setEverUsed(bool everUsed);
  // Notes the first use of article data; nothing once it is noted.
  QCoro::Task<> markEverUsed();
  QCoro::Task<> setCapBytes(qint64 capBytes);

 signals:
  void changed(const ArticleDataSettings& settings);
  void loadEnded();

 private:
  enum Key { enabledKey, everUsedKey, capBytesKey, keyCount };
  // Counts the change for `key`, publishes it, then stores it.
  template <typename T>
  QCoro::Task<> changeLocally(Key key, T ArticleDataSettings::*field, T value, const char* settingsKey);
  void publish(const ArticleDataSettings& next);

  TrackedSettings& settings_;
  CacheHooks hooks_;
  ArticleDataSettings value_;
  quint64 loadCounter_ = 0;
  bool loading_ = false;
  quint64 changeCounter_ = 0;
  quint64 lastChange_[keyCount] = {};
};

} // namespace corvane
