#pragma once

#include "settings/topic_usage_notifier.h"

#include <QStringList>

namespace corvane {

using TopicInterest = TopicUsage;

inline constexpr qint64 kFollowedTopicHits = 3;
inline constexpr qsizetype kMaxFollowedTopics = 5;

// Categories with at least 3 hits, most hits first, then by code; at most 5.
QStringList followedTopics(const TopicInterest& interest);
// The followed topics, then every pinned category not among them (by code).
QStringList topicsToKeep(const TopicInterest& interest);

} // namespace corvane
