#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <span>
#include <string_view>

namespace corvane::schema {

// The logical kind of a column; it fixes the SQL type, the field type and the stored encoding.
enum class ColumnKind { text, integer, boolean, dateTime, real, bytes };

enum class Nullability { notNull, nullable };

// One column as the schema defines it. Empty default and constraint texts mean "none".
struct ColumnDefinition {
  std::string_view name;            // column name in SQL
  std::string_view field;           // row-field name (camelCase)
  ColumnKind kind;
  bool nullable;
  std::string_view defaultLiteral;  // an SQL literal: 'text', 0, 1
  std::string_view constraint;      // CHECK or REFERENCES text
};

// One table as the schema defines it. An empty primary key means the key is declared in a column's
// own constraint (an auto-increment column).
struct TableDefinition {
  std::string_view name;
  std::span<const ColumnDefinition> columns;
  std::span<const std::string_view> primaryKey;
  std::string_view secretColumn;  // never written to a text or JSON form; empty for none

  const ColumnDefinition* column(std::string_view columnName) const {
    for (const auto& c : columns)
      if (c.name == columnName) return &c;
    return nullptr;
  }
};

inline QString toQString(std::string_view text) { return QString::fromLatin1(text.data(), qsizetype(text.size())); }

// "TEXT", "INTEGER", "REAL" or "BLOB".
std::string_view sqlType(ColumnKind kind);

// The C++ type of a field of the given kind.
template <ColumnKind K> struct KindType;
template <> struct KindType<ColumnKind::text> { using type = QString; };
template <> struct KindType<ColumnKind::integer> { using type = qint64; };
template <> struct KindType<ColumnKind::boolean> { using type = bool; };
template <> struct KindType<ColumnKind::dateTime> { using type = QDateTime; };
template <> struct KindType<ColumnKind::real> { using type = double; };
template <> struct KindType<ColumnKind::bytes> { using type = QByteArray; };

template <ColumnKind K, Nullability N>
using FieldType = std::conditional_t<N == Nullability::nullable, std::optional<typename KindType<K>::type>,
                                     typename KindType<K>::type>;

} // namespace corvane::schema
