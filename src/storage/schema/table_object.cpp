/*
 * Gives a static table definition a run-time form whose columns carry a table name or alias, and
 * checks column maps against it before a write. A failed check is thrown as one error that carries
 * the verdicts of all the columns concerned.
 */
#include "storage/schema/table_object.h"

#include <QStringList>

namespace corvane::schema {

namespace {

// The default "''" is two characters long and so still counts as a default.
std::optional<QString> optionalText(std::string_view text) {
  if (text.empty()) return std::nullopt;
  return toQString(text);
}

QString verdictsText(const QList<IntegrityVerdict>& verdicts) {
  QStringList parts;
  for (const auto& v : verdicts) parts << v.field + QStringLiteral(": ") + v.message;
  return parts.join(QStringLiteral("; "));
}

} // namespace

// The base class is initialised first, so the message is built before the list is moved away.
InvalidDataError::InvalidDataError(QList<IntegrityVerdict> verdicts)
    : AppError(ErrorKind::Argument, verdictsText(verdicts)), verdicts_(std::move(verdicts)) {}

TableObject::TableObject(const TableDefinition& table, std::optional<QString> alias)
    : table_(&table), alias_(std::move(alias)) {
  const QString qualifier = aliasedName();
  for (const auto& c : table.columns)
    columns_.push_back({toQString(c.name), qualifier, c.nullable, c.kind, optionalText(c.defaultLiteral),
                        optionalText(c.constraint), toQString(c.field)});
}

QList<TableColumn> TableObject::primaryKey() const {
  QList<TableColumn> key;
  for (const auto& column : columns_) {
    const bool inKey = std::any_of(table_->primaryKey.begin(), table_->primaryKey.end(),
                                   [&](std::string_view k) { return toQString(k) == column.name; });
    // The result follows column order, not the order of the key list.
    if (inKey || (table_->primaryKey.empty() && column.constraint.value_or(QString()).startsWith("PRIMARY KEY")))
      key.push_back(column);
  }
  return key;
}

QList<IntegrityVerdict> TableObject::checkIntegrity(const ColumnMap& values, bool isInsert) const {
  // Tombstones and version vectors are written as whole rows by plain statements; only the NULL
  // check applies to them.
  const bool writtenByCompanions = table_ != &kDeletionsTable && table_ != &kMapVersionVectorsTable;
  QList<IntegrityVerdict> verdicts;
  // Column maps mostly come in column order, so each search starts where the last one ended.
  auto next = values.begin();
  for (const auto& column : columns_) {
    const auto named = [&](const ColumnEntry& e) { return e.column == column.name; };
    auto it = std::find_if(next, values.end(), named);
    if (it == values.end()) {
      // Wraps round to the part before next. With values (title, id), id is found second, so title
      // is found only here. A miss returns next, which must become end().
      it = std::find_if(values.begin(), next, named);
      if (it == next) it = values.end();
    }
    if (it != values.end()) {
      next = it + 1;
      // An explicit NULL is refused even if the column has a default, as SQL applies defaults only
      // to omitted columns.
      if (it->value.index() == 0 && !column.nullable)
        verdicts.push_back({column.field, QStringLiteral("This column is not nullable and doesn't have a default "
                                                         "value. Null fields thus can't be inserted.")});
    } else if (isInsert && writtenByCompanions && !column.nullable && !column.defaultLiteral) {
      verdicts.push_back({column.field, QStringLiteral("This value was required, but isn't present")});
    }
  }
  return verdicts;
}

void TableObject::requireIntegrity(const ColumnMap& values, bool isInsert) const {
  auto verdicts = checkIntegrity(values, isInsert);
  if (!verdicts.isEmpty()) throw InvalidDataError(std::move(verdicts));
}

size_t qHash(const TableObject& table, size_t seed) {
  return qHashMulti(seed, table.aliasedName(), table.actualTableName());
}

} // namespace corvane::schema
