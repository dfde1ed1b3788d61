/*
 * Ranks topics by use and works out which to keep, followed ones first and then pinned ones.
 */
#include "settings/topic_interest.h"

#include <algorithm>

namespace corvane {

QStringList followedTopics(const TopicInterest& interest) {
  QList<std::pair<qint64, QString>> ranked;
  for (auto it = interest.counts.begin(); it != interest.counts.end(); ++it)
    if (it.value() >= kFollowedTopicHits) ranked.append({it.value(), it.key()});
  std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first != b.first ? a.first > b.first : a.second < b.second; });
  QStringList topics;
  // first() needs a count within the list, hence the min: 3 ranked topics give 3, 8 give 5.
  for (const auto& [count, code] : ranked.first(std::min(ranked.size(), kMaxFollowedTopics))) topics << code;
  return topics;
}

QStringList topicsToKeep(const TopicInterest& interest) {
  QStringList topics = followedTopics(interest);
  QStringList pinned(interest.pinned.begin(), interest.pinned.end());
  // QSet has no fixed order, so sorting keeps the result the same between calls.
  pinned.sort();
  for (const QString& code : pinned)
    if (!topics.contains(code)) topics << code;
  return topics;
}

} // namespace corvane
