/*
 * Builds, merges and writes out version vectors, and uses two of them to decide how two versions
 * of a row relate. Counts enter a vector through add, which keeps a list and a hash in step: the
 * list gives the output order, the hash serves lookups and equality. relate rests on hasSeen, and
 * so on counters that were merged upwards.
 */
#include "storage/store/maps/version_vector.h"

#include "app/log/errors.h"

#include <QStringList>

namespace corvane {

// A repeated participant takes the last counter, not the highest, and keeps its first position: a:
// 5 followed by a: 3 ends as a: 3. A caller that wants the maximum must compare first, as mergeMax
// does.
void VersionVector::add(const QString& participant, qint64 counter) {
  if (counter <= 0) return;
  if (!counters_.contains(participant)) {
    entries_.append({participant, counter});
  } else {
    for (auto& entry : entries_)
      if (entry.first == participant) entry.second = counter;
  }
  counters_.insert(participant, counter);
}

namespace {

// Both JSON flavours: the manifest is parsed unordered, stored vectors ordered.
template <typename Json>
QList<VersionVector::Entry> countsOf(const Json& json) {
  if (!json.is_object()) throw FormatException(QStringLiteral("a version vector must be a JSON object"));
  QList<VersionVector::Entry> counts;
  for (const auto& [participant, counter] : json.items()) {
    // Tested before the signed case, because is_number_integer is also true for unsigned numbers
    // and would let a huge one wrap to a negative value.
    if (counter.is_number_unsigned()) {
      const auto value = counter.template get<std::uint64_t>();
      // 9223372036854775807 is kept; one more no longer fits a qint64 and is dropped.
      if (value <= std::uint64_t(std::numeric_limits<qint64>::max()))
        counts.append({QString::fromStdString(participant), qint64(value)});
    } else if (counter.is_number_integer()) {
      // Negative numbers pass here and are dropped later by add. A fraction such as 3.0 matches
      // neither branch.
      counts.append({QString::fromStdString(participant), counter.template get<qint64>()});
    }
  }
  return counts;
}

} // namespace

VersionVector VersionVector::fromJson(const nlohmann::ordered_json& json) {
  // Must come before countsOf, which throws for null as for anything else that is not an object.
  if (json.is_null()) return {};
  return fromCounts(countsOf(json));
}

VersionVector VersionVector::fromJson(const nlohmann::json& json) {
  if (json.is_null()) return {};
  return fromCounts(countsOf(json));
}

VersionVector VersionVector::fromCounts(const QList<Entry>& counts) {
  VersionVector vector;
  for (const auto& [participant, counter] : counts) vector.add(participant, counter);
  return vector;
}

VersionVector VersionVector::mergeMax(const VersionVector& other) const {
  if (other.isEmpty()) return *this;
  if (isEmpty()) return other;
  VersionVector merged = *this;
  // {a: 3, b: 1} merged with {a: 2, b: 4, c: 1} gives {a: 3, b: 4, c: 1}; new participants go to
  // the end.
  for (const auto& [participant, counter] : other.entries_)
    if (counter > merged.counterOf(participant)) merged.add(participant, counter);
  return merged;
}

nlohmann::ordered_json VersionVector::toJson() const {
  // Starting from an explicit object makes an empty vector {} instead of null.
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  // Participants are unique, so the entries are appended without the ordered map's linear
  // search for an existing key (quadratic over a large vector).
  auto& members = static_cast<nlohmann::ordered_json::object_t::Container&>(
      json.get_ref<nlohmann::ordered_json::object_t&>());
  members.reserve(size_t(entries_.size()));
  for (const auto& [participant, counter] : entries_) members.emplace_back(participant.toStdString(), counter);
  return json;
}

QString VersionVector::toString() const {
  QStringList parts;
  for (const auto& [participant, counter] : entries_) parts << participant + QStringLiteral(": ") + QString::number(counter);
  return QStringLiteral("VersionVector({") + parts.join(QStringLiteral(", ")) + QStringLiteral("})");
}

nlohmann::ordered_json VersionStamp::toJson() const {
  nlohmann::ordered_json json;
  json["author"] = author.toStdString();
  json["counter"] = counter;
  return json;
}

QString causalRelationText(CausalRelation relation) {
  switch (relation) {
    case CausalRelation::alreadySeen: return QStringLiteral("CausalRelation.alreadySeen");
    case CausalRelation::incomingWins: return QStringLiteral("CausalRelation.incomingWins");
    case CausalRelation::localWins: return QStringLiteral("CausalRelation.localWins");
    case CausalRelation::concurrent: return QStringLiteral("CausalRelation.concurrent");
  }
  // Reached only by a value outside the enumerators.
  return {};
}

CausalRelation relate(const VersionStamp& incoming, const VersionStamp& local, const VersionVector& localVector,
                      const VersionVector& incomingVector) {
  if (incoming == local) return CausalRelation::alreadySeen;
  // Incoming a at 3 against a local vector {a: 4, b: 2} is old news, so the local row stays. This
  // test precedes the next one, so the local row also stays when each vector has seen the other's
  // stamp.
  if (localVector.hasSeen(incoming)) return CausalRelation::localWins;
  if (incomingVector.hasSeen(local)) return CausalRelation::incomingWins;
  // With local b at 2, incoming a at 3 and vectors {b: 2} and {a: 3}, neither side knew of the
  // other's write.
  return CausalRelation::concurrent;
}

} // namespace corvane
