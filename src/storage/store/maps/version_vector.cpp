#include "storage/store/maps/version_vector.h"

#include "app/log/errors.h"

#include <QStringList>

namespace corvane {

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

VersionVector VersionVector::fromJson(const nlohmann::ordered_json& json) {
  if (json.is_null()) return {};
  if (!json.is_object()) throw FormatException(QStringLiteral("a version vector must be a JSON object"));
  VersionVector vector;
  for (const auto& [participant, counter] : json.items()) {
    if (counter.is_number_unsigned()) {
      const auto value = counter.get<std::uint64_t>();
      if (value <= std::uint64_t(std::numeric_limits<qint64>::max()))
        vector.add(QString::fromStdString(participant), qint64(value));
    } else if (counter.is_number_integer()) {
      vector.add(QString::fromStdString(participant), counter.get<qint64>());
    }
  }
  return vector;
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
  for (const auto& [participant, counter] : other.entries_)
    if (counter > merged.counterOf(participant)) merged.add(participant, counter);
  return merged;
}

nlohmann::ordered_json VersionVector::toJson() const {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  for (const auto& [participant, counter] : entries_) json[participant.toStdString()] = counter;
  return json;
}

QString VersionVector::toString() const {
  QStringList parts;
  for (const auto& [participant, counter] : entries_) parts << participant + QStringLiteral(": ") + QString::number(counter);
  return QStringLiteral("VersionVector({") + parts.join(QStringLiteral(", ")) + QStringLiteral("})");
}

} // namespace corvane
