/*
 * Converts field values between the typed variant that records use, the form the database stores,
 * and text, JSON and hash forms. A write passes through toSqlValue, while a read passes through
 * the readStored specialisation for the field's type. Those specialisations accept some values of
 * another storage type, with storedText and storedInteger doing the shared conversions. Date-times
 * are stored as seconds and come back through a LocalTimes object, whose cache is shared by the
 * reads it is passed to.
 */
#include "storage/schema/field_value.h"

#include "storage/schema/date_time_text.h"

#include "storage/schema/row_read_error.h"

#include <QHashFunctions>
#include <QLocale>
#include <QStringList>

#include <cmath>

namespace corvane::schema {

namespace {

// Inherits the call operators of several lambdas, so that std::visit chooses among them by
// overload resolution on the alternative held.
template <class... Ts> struct Overloaded : Ts... { using Ts::operator()...; };
// clang 14 does not deduce an aggregate's template arguments by itself.
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

// NULL would become a null QString, but both callers test for NULL first because they must answer
// std::nullopt. A real uses the fewest digits that read back to the same value, so 0.1 gives
// "0.1".
QString storedText(const sql::SqlValue& stored) {
  return std::visit(Overloaded{[](std::monostate) { return QString(); },
                               [](qint64 v) { return QString::number(v); },
                               [](double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); },
                               [](const QString& v) { return v; },
                               [](const QByteArray& v) { return QString::fromUtf8(v); }},
                    stored);
}

// Tries integer, real, then text; NULL and bytes reach the final throw, so callers test for NULL
// beforehand. A real loses its fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
qint64 storedInteger(const sql::SqlValue& stored, const QString& key) {
  if (auto i = std::get_if<qint64>(&stored)) return *i;
  if (auto d = std::get_if<double>(&stored)) {
    if (!std::isfinite(*d)) throw RowReadError(QStringLiteral("Column %1 holds a real that is no integer").arg(key));
    return qint64(std::trunc(*d));
  }
  if (auto t = std::get_if<QString>(&stored)) {
    bool ok = false;
    // The whole trimmed text must be a decimal integer: " 42 " gives 42, while "4.2" leaves ok
    // false and falls through to the throw.
    qint64 v = t->trimmed().toLongLong(&ok);
    if (ok) return v;
  }
  throw RowReadError(QStringLiteral("Column %1 does not hold an integer").arg(key));
}

} // namespace

// Booleans and date-times share INTEGER with plain integers because toSqlValue writes them as 1 or
// 0 and as whole seconds.
std::string_view sqlType(ColumnKind kind) {
  switch (kind) {
    case ColumnKind::text: return "TEXT";
    case ColumnKind::integer:
    case ColumnKind::boolean:
    case ColumnKind::dateTime: return "INTEGER";
    case ColumnKind::real: return "REAL";
    case ColumnKind::bytes: return "BLOB";
  }
  return "TEXT";
}

sql::SqlValue toSqlValue(const FieldValue& value) {
  return std::visit(Overloaded{[](std::monostate) -> sql::SqlValue { return std::monostate{}; },
                               [](const QString& v) -> sql::SqlValue { return v; },
                               [](qint64 v) -> sql::SqlValue { return v; },
                               [](double v) -> sql::SqlValue { return v; },
                               [](bool v) -> sql::SqlValue { return qint64(v ? 1 : 0); },
                               [](const QDateTime& v) -> sql::SqlValue { return qint64(v.toSecsSinceEpoch()); },
                               [](const QByteArray& v) -> sql::SqlValue { return v; }},
                    value);
}

// Strings are not quoted, so the text "null" and a missing value look alike here and the result
// cannot be parsed back reliably.
QString fieldText(const FieldValue& value) {
  return std::visit(Overloaded{[](std::monostate) { return QStringLiteral("null"); },
                               [](const QString& v) { return v; },
                               [](qint64 v) { return QString::number(v); },
                               [](double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); },
                               [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); },
                               [](const QDateTime& v) { return isoDateTimeText(v); },
                               [](const QByteArray& v) {
                                 QStringList parts;
                                 // char may be signed, so the cast to quint8 makes the byte 0xFF
                                 // print as 255 and not -1; fieldJson casts for the same reason.
                                 for (char c : v) parts << QString::number(quint8(c));
                                 return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
                               }},
                    value);
}

nlohmann::ordered_json fieldJson(const FieldValue& value) {
  using J = nlohmann::ordered_json;
  return std::visit(Overloaded{[](std::monostate) -> J { return nullptr; },
                               [](const QString& v) -> J { return v.toStdString(); },
                               [](qint64 v) -> J { return v; },
                               [](double v) -> J { return v; },
                               [](bool v) -> J { return v; },
                               // QDateTime holds whole milliseconds, so this is already the floor.
                               [](const QDateTime& v) -> J { return qint64(v.toMSecsSinceEpoch()); },
                               [](const QByteArray& v) -> J {
                                 J bytes = J::array();
                                 for (char c : v) bytes.push_back(int(quint8(c)));
                                 return bytes;
                               }},
                    value);
}

// Variants compare the held alternative first, so the integer 1, the real 1.0 and true are all
// unequal to one another.
bool fieldEquals(const FieldValue& a, const FieldValue& b) { return a == b; }

// Mixing in the alternative's index first lets NULL change the seed too. Date-times hash by
// instant because fieldEquals compares them that way, and equal values must have equal hashes.
size_t fieldHash(const FieldValue& value, size_t seed) {
  seed = qHashMulti(seed, value.index());
  return std::visit(Overloaded{[&](std::monostate) { return seed; },
                               [&](const QDateTime& v) { return ::qHash(v.toMSecsSinceEpoch(), seed); },
                               [&](const auto& v) { return size_t(::qHash(v, seed)); }},
                    value);
}

// Each column name seeds the hash of its value, and the running seed makes entry order count, as
// it does in the vector's equality.
size_t qHash(const ColumnMap& map, size_t seed) {
  for (const auto& entry : map) seed = fieldHash(entry.value, ::qHash(entry.column, seed));
  return seed;
}

// The zone is looked up on the first miss and kept for later ones. Entries are not evicted, so the
// cache grows with the number of distinct seconds until the object is destroyed.
QDateTime LocalTimes::at(qint64 secondsSinceEpoch) {
  auto known = known_.constFind(secondsSinceEpoch);
  if (known == known_.constEnd()) {
    if (!zone_) zone_ = QTimeZone::systemTimeZone();
    // An invalid system zone falls back to Qt's own local time, so a result is still produced.
    known = known_.insert(secondsSinceEpoch, zone_->isValid() ? QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, *zone_)
                                                              : QDateTime::fromSecsSinceEpoch(secondsSinceEpoch));
  }
  return *known;
}

// Text is tested first and moved out, which leaves the caller's value moved-from. Other types
// become text, so a stored integer 42 reads as "42".
template <>
std::optional<QString> readStored(sql::SqlValue&& stored, const QString&, LocalTimes&) {
  if (auto* text = std::get_if<QString>(&stored)) return std::move(*text);
  if (sql::isNull(stored)) return std::nullopt;
  return storedText(stored);
}

template <>
std::optional<qint64> readStored(sql::SqlValue&& stored, const QString& key, LocalTimes&) {
  if (sql::isNull(stored)) return std::nullopt;
  return storedInteger(stored, key);
}

// Any number other than zero is true, and text or bytes are true whatever they contain, so this
// reader never throws RowReadError.
template <>
std::optional<bool> readStored(sql::SqlValue&& stored, const QString&, LocalTimes&) {
  if (sql::isNull(stored)) return std::nullopt;
  if (auto i = std::get_if<qint64>(&stored)) return *i != 0;
  if (auto d = std::get_if<double>(&stored)) return *d != 0.0;
  return true;
}

template <>
std::optional<QDateTime> readStored(sql::SqlValue&& stored, const QString& key, LocalTimes& times) {
  if (sql::isNull(stored)) return std::nullopt;
  return times.at(storedInteger(stored, key));
}

// Unlike storedInteger, this does not parse text: a stored "1.5" throws.
template <>
std::optional<double> readStored(sql::SqlValue&& stored, const QString& key, LocalTimes&) {
  if (sql::isNull(stored)) return std::nullopt;
  if (auto i = std::get_if<qint64>(&stored)) return double(*i);
  if (auto d = std::get_if<double>(&stored)) return *d;
  throw RowReadError(QStringLiteral("Column %1 does not hold a number").arg(key));
}

// A value that is not bytes gives the UTF-8 bytes of its text form, so the integer 42 becomes the
// two characters "42".
template <>
std::optional<QByteArray> readStored(sql::SqlValue&& stored, const QString&, LocalTimes&) {
  if (auto* bytes = std::get_if<QByteArray>(&stored)) return std::move(*bytes);
  if (sql::isNull(stored)) return std::nullopt;
  return storedText(stored).toUtf8();
}

} // namespace corvane::schema
