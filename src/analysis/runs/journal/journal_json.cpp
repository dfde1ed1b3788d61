/*
 * Turns journal columns into JSON values, integers and texts, where an unusable column ends as
 * nullopt or an empty value. JSON text goes through the compact reader first and the general
 * parser second. The map decoders and the plain column readers sit on top of the optional results,
 * so a caller that must tell absent from empty needs the optional form.
 */
#include "analysis/runs/journal/journal_json.h"

#include "analysis/runs/journal/compact_json.h"
#include "app/log/json_depth.h"
#include "app/log/ordered_json_reader.h"

#include <limits>

namespace corvane {

std::optional<JournalJson> readJournalJson(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  if (auto compact = readCompactJson(*text)) return compact;
  // The parser gets a view that owns no bytes, so this array has to stay alive until the call
  // returns.
  const QByteArray utf8 = text->toUtf8();
  return tryParseOrderedJson(std::string_view(utf8.constData(), size_t(utf8.size())), nullptr, kMaxJsonDepth);
}

std::optional<JournalJson> readJournalJson(const sql::SqlValue& column) {
  if (const auto* text = std::get_if<QString>(&column)) return readJournalJson(std::optional<QString>(*text));
  return std::nullopt;
}

namespace {

JournalJson objectOrEmpty(std::optional<JournalJson>&& value) {
  if (value && value->is_object()) return std::move(*value);
  return JournalJson::object();
}

} // namespace

JournalJson decodeJsonMap(const std::optional<QString>& text) { return objectOrEmpty(readJournalJson(text)); }
JournalJson decodeJsonMap(const sql::SqlValue& column) { return objectOrEmpty(readJournalJson(column)); }

std::optional<qint64> jsonInteger(const JournalJson& value) {
  // The unsigned test has to come first, because the library's is_number_integer() is also true
  // for unsigned numbers. 9223372036854775807 is returned as it is; 9223372036854775808 gives none
  // here, where a plain conversion to qint64 would turn it negative.
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > std::uint64_t(std::numeric_limits<qint64>::max())) return std::nullopt;
    return qint64(number);
  }
  if (value.is_number_integer()) return value.get<qint64>();
  return std::nullopt;
}

// {"b": 1, "a": 2.5, "c": "3"} gives only b = 1. The map sorts by key, so the object's own order
// is lost.
QMap<QString, qint64> integerEntries(const JournalJson& object) {
  QMap<QString, qint64> entries;
  if (!object.is_object()) return entries;
  for (const auto& [key, value] : object.items())
    if (const auto number = jsonInteger(value)) entries.insert(QString::fromStdString(key), *number);
  return entries;
}

QString journalJsonText(const JournalJson& value) { return QString::fromStdString(value.dump()); }

JournalJson journalTextList(const QStringList& texts) {
  JournalJson list = JournalJson::array();
  for (const QString& text : texts) list.push_back(text.toStdString());
  return list;
}

QString textColumn(const sql::SqlRow& row, const QString& column) {
  return optionalTextColumn(row, column).value_or(QString());
}

std::optional<QString> optionalTextColumn(const sql::SqlRow& row, const QString& column) {
  const auto found = row.constFind(column);
  // A column the row lacks reads the same as one holding NULL.
  if (found == row.constEnd()) return std::nullopt;
  if (const auto* text = std::get_if<QString>(&*found)) return *text;
  return std::nullopt;
}

// A result of 0 may be a stored 0 or no integer at all; optionalIntegerColumn tells them apart.
qint64 integerColumn(const sql::SqlRow& row, const QString& column) { return optionalIntegerColumn(row, column).value_or(0); }

std::optional<qint64> optionalIntegerColumn(const sql::SqlRow& row, const QString& column) {
  const auto found = row.constFind(column);
  if (found == row.constEnd()) return std::nullopt;
  if (const auto* number = std::get_if<qint64>(&*found)) return *number;
  return std::nullopt;
}

} // namespace corvane
