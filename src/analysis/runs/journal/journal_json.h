#pragma once

#include "storage/sql/sql_value.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

namespace corvane {

using JournalJson = nlohmann::ordered_json;

// The journal's JSON columns are read without ever failing: text that is not JSON, nests deeper
// than the JSON guard allows or sits in a column of another storage type reads as nothing.
std::optional<JournalJson> readJournalJson(const sql::SqlValue& column);
std::optional<JournalJson> readJournalJson(const std::optional<QString>& text);

// The object the text holds; empty for none, unreadable text or any other JSON value.
JournalJson decodeJsonMap(const std::optional<QString>& text);
JournalJson decodeJsonMap(const sql::SqlValue& column);

// The value when it was written as a JSON integer that fits 64 bits; 2.0, 2.5 and "2" are none.
std::optional<qint64> jsonInteger(const JournalJson& value);
// The entries of an object whose values are such integers.
QMap<QString, qint64> integerEntries(const JournalJson& object);

// Compact JSON text.
QString journalJsonText(const JournalJson& value);
// The texts as a JSON list.
JournalJson journalTextList(const QStringList& texts);

// Column readers that give the empty value for NULL and for a value of another storage type.
QString textColumn(const sql::SqlRow& row, const QString& column);
std::optional<QString> optionalTextColumn(const sql::SqlRow& row, const QString& column);
qint64 integerColumn(const sql::SqlRow& row, const QString& column);
std::optional<qint64> optionalIntegerColumn(const sql::SqlRow& row, const QString& column);

} // namespace corvane
