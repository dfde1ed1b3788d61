#pragma once

#include <QCoroTask>
#include <QMap>
#include <QObject>
#include <QSet>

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

 signals:
  void changed(const TopicUsage& usage);

 private:
  TrackedSettings& settings_;
  TopicUsage value_;
  quint64 generation_ = 0;
};

} // namespace corvane
