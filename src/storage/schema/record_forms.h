#pragma once

// The generic forms of row records and companions: every record and companion type generated in
// row_records.h gets its column map, JSON and text forms, equality, hash and reader from here.

#include "storage/schema/column_value.h"
#include "storage/schema/field_value.h"
#include "storage/schema/row_read_error.h"
#include "storage/schema/table_definitions.h"

#include <QStringList>

#include <tuple>
#include <utility>

namespace corvane::schema {

template <class R>
concept RowRecord = requires {
  { R::kTypeName } -> std::convertible_to<std::string_view>;
  { R::kTable } -> std::convertible_to<const TableDefinition&>;
  R::members();
  requires R::kIsCompanion == false;
};

namespace detail {

template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
// The value type of a field: T for T and for std::optional<T>.
template <class T> struct ValueOf { using type = T; };
template <class T> struct ValueOf<std::optional<T>> { using type = T; };

// Calls f(column definition, field) for every field in column order.
template <class R, class F>
void forEachField(const R& row, F&& f) {
  constexpr auto members = R::members();
  [&]<size_t... I>(std::index_sequence<I...>) {
    (f(R::kTable.columns[I], row.*std::get<I>(members)), ...);
  }(std::make_index_sequence<std::tuple_size_v<decltype(members)>>{});
}

// The name of a column of R's table as a text, made once per table rather than once per write.
template <class R>
const QString& columnName(const ColumnDefinition& column) {
  static const QStringList names = [] {
    QStringList all;
    for (const auto& c : R::kTable.columns) all << toQString(c.name);
    return all;
  }();
  return names[&column - R::kTable.columns.data()];
}

inline bool isSecret(const TableDefinition& table, const ColumnDefinition& column) {
  return !table.secretColumn.empty() && column.name == table.secretColumn;
}

inline QString joinedForm(std::string_view typeName, const QStringList& fields) {
  return toQString(typeName) + QLatin1Char('(') + fields.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace detail

// The values of a write of the whole record: every NOT NULL column, and each nullable column only
// when it holds a value, so writing a record never clears a stored column.
template <RowRecord R>
ColumnMap columnMap(const R& record) {
  ColumnMap map;
  map.reserve(R::kTable.columns.size());
  detail::forEachField(record, [&](const ColumnDefinition& column, const auto& field) {
    FieldValue value = toFieldValue(field);
    if (!column.nullable || value.index() != 0) map.push_back({detail::columnName<R>(column), std::move(value)});
  });
  return map;
}

// One member per field, in field order, null for no value. The secret column stays out.
template <RowRecord R>
nlohmann::ordered_json toJson(const R& record) {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  detail::forEachField(record, [&](const ColumnDefinition& column, const auto& field) {
    if (!detail::isSecret(R::kTable, column)) json[std::string(column.field)] = fieldJson(toFieldValue(field));
  });
  return json;
}

// "DbX(field: value, ...)"; the secret column stays out.
template <RowRecord R>
QString toText(const R& record) {
  QStringList fields;
  detail::forEachField(record, [&](const ColumnDefinition& column, const auto& field) {
    if (!detail::isSecret(R::kTable, column))
      fields << toQString(column.field) + QStringLiteral(": ") + fieldText(toFieldValue(field));
  });
  return detail::joinedForm(R::kTypeName, fields);
}

template <RowRecord R>
bool operator==(const R& a, const R& b) {
  if (&a == &b) return true;  // a record equals itself even when it holds a NaN
  bool equal = true;
  constexpr auto members = R::members();
  [&]<size_t... I>(std::index_sequence<I...>) {
    ((equal = equal && fieldEquals(toFieldValue(a.*std::get<I>(members)), toFieldValue(b.*std::get<I>(members)))), ...);
  }(std::make_index_sequence<std::tuple_size_v<decltype(members)>>{});
  return equal;
}

template <RowRecord R>
size_t qHash(const R& record, size_t seed = 0) {
  detail::forEachField(record, [&](const ColumnDefinition&, const auto& field) {
    seed = fieldHash(toFieldValue(field), seed);
  });
  return seed;
}

// Reads one record from `source`: source(index, column) gives the stored value of the record's
// index-th column (NULL when it is missing) and the key that names it in errors. A NULL in a
// NOT NULL column or an unconvertible value throws RowReadError. `times` converts the stored
// times of the rows of one read.
template <RowRecord R, class Source>
R readRecordFrom(Source&& source, LocalTimes& times) {
  R record{};
  constexpr auto members = R::members();
  [&]<size_t... I>(std::index_sequence<I...>) {
    auto readOne = [&](size_t index, const ColumnDefinition& column, auto& field) {
      using Field = std::remove_cvref_t<decltype(field)>;
      using Value = typename detail::ValueOf<Field>::type;
      auto [stored, key] = source(index, column);
      std::optional<Value> value = readStored<Value>(std::move(stored), key, times);
      if (!value && !column.nullable)
        throw RowReadError(QStringLiteral("Column %1 of %2 is null or missing").arg(key, toQString(R::kTable.name)));
      if constexpr (detail::IsOptional<Field>::value)
        field = std::move(value);
      else
        field = std::move(*value);
    };
    (readOne(I, R::kTable.columns[I], record.*std::get<I>(members)), ...);
  }(std::make_index_sequence<std::tuple_size_v<decltype(members)>>{});
  return record;
}

// Reads one result row. With a prefix p a column is looked up under "p.column". A missing key
// counts as NULL.
template <RowRecord R>
R readRecord(const sql::SqlRow& row, const QString& prefix = {}) {
  LocalTimes times;
  return readRecordFrom<R>(
      [&](size_t, const ColumnDefinition& column) {
        const QString name = toQString(column.name);
        QString key = prefix.isEmpty() ? name : prefix + QLatin1Char('.') + name;
        auto it = row.constFind(key);
        return std::pair{it == row.constEnd() ? sql::SqlValue() : *it, std::move(key)};
      },
      times);
}

// ---- companions ----

// The present fields: a present field without a value writes NULL; absent fields and rowid are
// never written.
template <class C>
  requires(C::kIsCompanion)
ColumnMap columnMap(const C& companion) {
  ColumnMap map;
  map.reserve(C::kTable.columns.size());
  detail::forEachField(companion, [&](const ColumnDefinition& column, const auto& field) {
    if (field.present()) map.push_back({detail::columnName<C>(column), toFieldValue(field.value())});
  });
  return map;
}

// "XCompanion(field: Value(v), other: absent, ..., rowid: absent)"; the secret column stays out.
template <class C>
  requires(C::kIsCompanion)
QString toText(const C& companion) {
  QStringList fields;
  auto show = [](const auto& field) {
    return field.present() ? QStringLiteral("Value(") + fieldText(toFieldValue(field.value())) + QLatin1Char(')')
                           : QStringLiteral("absent");
  };
  detail::forEachField(companion, [&](const ColumnDefinition& column, const auto& field) {
    if (!detail::isSecret(C::kTable, column)) fields << toQString(column.field) + QStringLiteral(": ") + show(field);
  });
  fields << QStringLiteral("rowid: ") + show(companion.rowid);
  return detail::joinedForm(C::kTypeName, fields);
}

template <class C>
  requires(C::kIsCompanion)
bool operator==(const C& a, const C& b) {
  return &a == &b || columnMap(a) == columnMap(b);
}

template <class C>
  requires(C::kIsCompanion)
size_t qHash(const C& companion, size_t seed = 0) {
  return qHash(columnMap(companion), seed);
}

// A record as a companion: NOT NULL fields present, nullable fields present only when they hold a
// value, rowid absent. Writing it as an insert-or-update never clears a column of the stored row.
template <class C, RowRecord R>
C companionFromRecord(const R& record) {
  C companion{};
  constexpr auto recordMembers = R::members();
  constexpr auto companionMembers = C::members();
  [&]<size_t... I>(std::index_sequence<I...>) {
    auto copyOne = [](const auto& field, auto& target) {
      using Field = std::remove_cvref_t<decltype(field)>;
      if constexpr (detail::IsOptional<Field>::value) {
        if (field) target = field;
      } else {
        target = field;
      }
    };
    (copyOne(record.*std::get<I>(recordMembers), companion.*std::get<I>(companionMembers)), ...);
  }(std::make_index_sequence<std::tuple_size_v<decltype(recordMembers)>>{});
  return companion;
}

} // namespace corvane::schema
