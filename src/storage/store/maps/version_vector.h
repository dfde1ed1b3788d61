#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <nlohmann/json.hpp>

namespace corvane {

// The version of one row or tombstone: the participant that wrote it and that participant's
// revision counter at the write.
struct VersionStamp {
  QString author;
  qint64 counter = 0;

  bool operator==(const VersionStamp&) const = default;

  // {"author": ..., "counter": ...}
  nlohmann::ordered_json toJson() const;
};

// For each participant of a map (a replica, named by a UUID) the highest revision counter of it
// that this replica has seen. Immutable; every stored counter is above 0, and an absent
// participant counts as 0.
class VersionVector {
 public:
  using Entry = QPair<QString, qint64>;

  VersionVector() = default;

  // Null or an empty object gives the empty vector; of an object only the members whose value is
  // an integer above 0 are kept, the rest are dropped silently. Anything but an object or null
  // throws a FormatException.
  static VersionVector fromJson(const nlohmann::ordered_json& json);
  static VersionVector fromJson(const nlohmann::json& json);
  // The same filter over plain counts.
  static VersionVector fromCounts(const QList<Entry>& counts);

  qint64 counterOf(const QString& participant) const { return counters_.value(participant, 0); }
  // True when this vector's counter for the stamp's author is at least the stamp's counter, so
  // a stamp with a counter of 0 or less is always seen.
  bool hasSeen(const VersionStamp& stamp) const { return counterOf(stamp.author) >= stamp.counter; }
  // The entry-wise maximum; either operand itself when the other is empty.
  VersionVector mergeMax(const VersionVector& other) const;

  nlohmann::ordered_json toJson() const;
  bool isEmpty() const { return entries_.isEmpty(); }
  // In insertion order.
  const QList<Entry>& entries() const { return entries_; }
  // "VersionVector({a: 3, b: 1})".
  QString toString() const;

  // Same entries, whatever their order.
  bool operator==(const VersionVector& other) const { return counters_ == other.counters_; }

 private:
  void add(const QString& participant, qint64 counter);

  QList<Entry> entries_;
  QHash<QString, qint64> counters_;
};

// How an incoming version of a row (or tombstone) stands to the local version of the same row.
enum class CausalRelation { alreadySeen, incomingWins, localWins, concurrent };

// "CausalRelation.alreadySeen" and so on.
QString causalRelationText(CausalRelation relation);

// The first rule that holds: equal stamps were already seen; a local vector that has seen the
// incoming stamp keeps the local row (it has that version or a later one); an incoming vector
// that has seen the local stamp wins; otherwise the two were written concurrently.
CausalRelation relate(const VersionStamp& incoming, const VersionStamp& local, const VersionVector& localVector,
                      const VersionVector& incomingVector);

} // namespace corvane
