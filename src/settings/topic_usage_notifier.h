#pragma once

#include <QCoroTask>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QStringList>

namespace corvane {

class TrackedSettings;

struct TopicUsage {
  QMap<QString, qint64> counts;
  QSet<QString> pinned;
  bool operator==(const TopicUsage&) const = default;
};

// How often each article topic was used and which are pinned (`paperwick_topic_hits`,
// `paperwick_pinned`). Entries of the wrong kind are skipped one by one.
class TopicUsageNotifier : public QObject {
  Q_OBJECT

 public:
  explicit TopicUsageNotifier(TrackedSettings& settings) : settings_(settings) {}

  const TopicUsage& value() const { return value_; }
  void build();
  // A load overtaken by a newer one publishes nothing.
  QCoro::Task<> load();
  // Returns once the newest load has ended (at once when none is running).
  QCoro::Task<> loaded();

  // Each waits for the load first: a change saved before it would replace the stored hits and
  // pins with the defaults.
  // Adds one hit to each distinct category of one batch.
  QCoro::Task<> recordHits(QStringList categories);
  QCoro::Task<> pin(QString category);
  QCoro::Task<> unpin(QString category);
  QCoro::Task<> save();

 signals:
  void changed(const TopicUsage& usage);
  void loadEnded();

 private:
  void publish(TopicUsage next);
  QCoro::Task<> setPinned(QString category, bool pinned);

  TrackedSettings& settings_;
  TopicUsage value_;
  quint64 generation_ = 0;
  bool loading_ = false;
};

} // namespace corvane
