#include "settings/topic_usage_notifier.h"

#include "app/log/fire_and_forget.h"
#include "settings/tracked_settings.h"

#include <QPointer>

namespace corvane {

void TopicUsageNotifier::build() { fireAndForget(load()); }

QCoro::Task<> TopicUsageNotifier::load() {
  const quint64 generation = ++generation_;
  QPointer<TopicUsageNotifier> self(this);
  QCoro::Task<SettingsMap> reading = settings_.readSettingsTracked();
  const SettingsMap map = co_await reading;
  if (!self || generation_ != generation) co_return;
  TopicUsage usage;
  if (const auto hits = map.find("paperwick_topic_hits"); hits != map.end() && hits->is_object()) {
    for (const auto& [topic, count] : hits->items())
      if (count.is_number_integer()) usage.counts.insert(QString::fromStdString(topic), count.get<qint64>());
  }
  if (const auto pinned = map.find("paperwick_pinned"); pinned != map.end() && pinned->is_array()) {
    for (const auto& topic : *pinned)
      if (topic.is_string()) usage.pinned.insert(QString::fromStdString(topic.get<std::string>()));
  }
  value_ = usage;
  emit changed(value_);
}

} // namespace corvane
