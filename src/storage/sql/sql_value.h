#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <variant>

namespace corvane::sql {

// One value as the database engine stores it: NULL, a 64-bit integer, a double, a text or a blob.
using SqlValue = std::variant<std::monostate, qint64, double, QString, QByteArray>;

inline bool isNull(const SqlValue& value) { return std::holds_alternative<std::monostate>(value); }

// One result row of a query: result-column label to stored value.
using SqlRow = QHash<QString, SqlValue>;

// Positional arguments of a statement, bound as ?1, ?2, ...
using SqlArgs = QList<SqlValue>;

} // namespace corvane::sql
