#pragma once

#include "storage/schema/column_definition.h"
#include "storage/sql/sql_value.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QTimeZone>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <variant>
#include <vector>

namespace corvane::schema {

// A typed value of a write: NULL (monostate) or a value of one of the field types.
using FieldValue = std::variant<std::monostate, QString, qint64, double, bool, QDateTime, QByteArray>;

// One entry of a column map: column name and the value written to it.
struct ColumnEntry {
  QString column;
  FieldValue value;
  bool operator==(const ColumnEntry&) const = default;
};

// The columns of a write in column order.
using ColumnMap = std::vector<ColumnEntry>;

size_t qHash(const ColumnMap& map, size_t seed = 0);

// The stored form: booleans as 1 or 0, date-times as whole Unix seconds (fractions dropped).
sql::SqlValue toSqlValue(const FieldValue& value);

// Field values as plain values, for the generic record code.
inline FieldValue toFieldValue(const QString& v) { return v; }
inline FieldValue toFieldValue(qint64 v) { return v; }
inline FieldValue toFieldValue(double v) { return v; }
inline FieldValue toFieldValue(bool v) { return v; }
inline FieldValue toFieldValue(const QDateTime& v) { return v; }
inline FieldValue toFieldValue(const QByteArray& v) { return v; }
template <class T>
FieldValue toFieldValue(const std::optional<T>& v) {
  return v ? toFieldValue(*v) : FieldValue{};
}

// The text forms: strings unchanged, "null" for no value, "true"/"false", decimal integers, the
// shortest exact form of a real, ISO 8601 with milliseconds for a date-time, bytes as "[1, 2]".
QString fieldText(const FieldValue& value);

// The JSON form: a date-time as integer milliseconds since the epoch, bytes as an array of numbers.
nlohmann::ordered_json fieldJson(const FieldValue& value);

// Equality of fields: reals numerically (NaN equals nothing), date-times by instant.
bool fieldEquals(const FieldValue& a, const FieldValue& b);
size_t fieldHash(const FieldValue& value, size_t seed);

// Stored times as date-times in the system's time zone for the rows of one read, each distinct
// second converted once. They go through the zone's own transition table: a conversion to
// Qt's local time would have the C library look at the zone file again for every value.
class LocalTimes {
 public:
  QDateTime at(qint64 secondsSinceEpoch);

 private:
  std::optional<QTimeZone> zone_; // looked up at the first time read
  QHash<qint64, QDateTime> known_;
};

// Reads a stored value into a field value of the kind whose type is T (QString for text, qint64,
// bool, QDateTime, double or QByteArray); throws RowReadError naming `key` when the value cannot be
// converted. NULL gives std::nullopt.
template <class T>
std::optional<T> readStored(sql::SqlValue&& stored, const QString& key, LocalTimes& times);

} // namespace corvane::schema
