/*
 * Counts hits per article topic and keeps the pinned set, both held in value_ and stored together.
 * A load replaces the whole value, so changes first wait in loaded(), then edit a copy, publish it
 * and save it. generation_ lets only the newest load publish and end the wait.
 */
#include "settings/topic_usage_notifier.h"

#include "app/log/fire_and_forget.h"
#include "app/log/log.h"
#include "settings/topic_interest.h"
#include "settings/tracked_settings.h"

#include <QCoroSignal>

#include <QPointer>

namespace corvane {

void TopicUsageNotifier::build() { fireAndForget(load()); }

QCoro::Task<> TopicUsageNotifier::load() {
  const quint64 generation = ++generation_;
  loading_ = true;
  QPointer<TopicUsageNotifier> self(this);
  SettingsMap map;
  try {
    QCoro::Task<SettingsMap> reading = settings_.readSettingsTracked();
    map = co_await reading;
  } catch (...) {
    if (self && generation_ == generation) {
      loading_ = false;
      // Waiters are released on failure as well; without this signal a pending loaded() would not
      // resume.
      emit loadEnded();
    }
    throw;
  }
  if (!self || generation_ != generation) co_return;
  // Cleared before loadEnded goes out, so a resumed waiter that asks loaded() again returns at
  // once.
  loading_ = false;
  TopicUsage usage;
  if (const auto hits = map.find("paperwick_topic_hits"); hits != map.end() && hits->is_object()) {
    // A count of 3 is taken, while 3.0 or the text "3" is not an integer and is passed over.
    for (const auto& [topic, count] : hits->items())
      if (count.is_number_integer()) usage.counts.insert(QString::fromStdString(topic), count.get<qint64>());
  }
  if (const auto pinned = map.find("paperwick_pinned"); pinned != map.end() && pinned->is_array()) {
    for (const auto& topic : *pinned)
      if (topic.is_string()) usage.pinned.insert(QString::fromStdString(topic.get<std::string>()));
  }
  publish(std::move(usage));
  emit loadEnded();
}

void TopicUsageNotifier::publish(TopicUsage next) {
  value_ = std::move(next);
  emit changed(value_);
}

QCoro::Task<> TopicUsageNotifier::loaded() {
  if (!loading_) co_return;
  auto ended = qCoro(this, &TopicUsageNotifier::loadEnded);
  co_await ended;
}

QCoro::Task<> TopicUsageNotifier::recordHits(QStringList categories) {
  QCoro::Task<> waiting = loaded();
  co_await waiting;
  const QStringList followedBefore = followedTopics(value_);
  TopicUsage next = value_;
  // A batch naming one topic twice adds 1, and operator[] starts an unseen topic at 0.
  categories.removeDuplicates();
  for (const QString& category : categories) next.counts[category] += 1;
  publish(std::move(next));
  // The lists are compared by order as well as members, so two followed topics changing places is
  // logged too.
  if (const QStringList followed = followedTopics(value_); followed != followedBefore)
    Log::debug(QStringLiteral("[corpus] topics followed"), {CountLogField("n", followed.size())});
  QCoro::Task<> saving = save();
  co_await saving;
}

QCoro::Task<> TopicUsageNotifier::pin(QString category) { return setPinned(std::move(category), true); }

QCoro::Task<> TopicUsageNotifier::unpin(QString category) { return setPinned(std::move(category), false); }

QCoro::Task<> TopicUsageNotifier::setPinned(QString category, bool pinned) {
  QCoro::Task<> waiting = loaded();
  co_await waiting;
  TopicUsage next = value_;
  if (pinned)
    next.pinned.insert(category);
  else
    next.pinned.remove(category);
  publish(std::move(next));
  QCoro::Task<> saving = save();
  co_await saving;
}

QCoro::Task<> TopicUsageNotifier::save() {
  QCoro::Task<> waiting = loaded();
  co_await waiting;
  // Made an object explicitly: with no hits a default value would be stored as null, which load
  // does not accept.
  SettingsMap hits = SettingsMap::object();
  for (auto it = value_.counts.begin(); it != value_.counts.end(); ++it) hits[it.key().toStdString()] = it.value();
  QStringList pinned(value_.pinned.begin(), value_.pinned.end());
  pinned.sort();
  SettingsMap pins = SettingsMap::array();
  for (const QString& code : pinned) pins.push_back(code.toStdString());
  // Both keys go in one edit and are captured by value, so later changes to value_ cannot reach a
  // write still under way.
  QCoro::Task<> writing = settings_.writeSettingsTracked([hits, pins](SettingsMap& map) {
    map["paperwick_topic_hits"] = hits;
    map["paperwick_pinned"] = pins;
  });
  co_await writing;
}

} // namespace corvane
