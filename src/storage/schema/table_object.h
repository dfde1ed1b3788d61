#pragma once

#include "storage/schema/field_value.h"
#include "storage/schema/row_records.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace corvane::schema {

// One column of a table object: its definition and the name that qualifies it in SQL (the table,
// or the alias of an aliased instance such as "excluded" in an upsert).
struct TableColumn {
  QString name;
  QString qualifier;
  bool nullable = false;
  ColumnKind kind = ColumnKind::text;
  std::optional<QString> defaultLiteral;
  std::optional<QString> constraint;
  // The row-field name (camelCase), used in integrity verdicts.
  QString field;

  bool operator==(const TableColumn&) const = default;
};

// Why one column of a write was refused.
struct IntegrityVerdict {
  QString field;
  QString message;
  bool operator==(const IntegrityVerdict&) const = default;
};

// A write refused before any SQL ran.
class InvalidDataError : public AppError {
 public:
  explicit InvalidDataError(QList<IntegrityVerdict> verdicts);
  const QList<IntegrityVerdict>& verdicts() const { return verdicts_; }
  QString typeName() const override { return QStringLiteral("InvalidDataError"); }

 private:
  QList<IntegrityVerdict> verdicts_;
};

// The schema object of one table, optionally under an alias.
class TableObject {
 public:
  explicit TableObject(const TableDefinition& table, std::optional<QString> alias = std::nullopt);

  const TableDefinition& definition() const { return *table_; }
  QString actualTableName() const { return toQString(table_->name); }
  QString aliasedName() const { return alias_.value_or(actualTableName()); }
  const QList<TableColumn>& columns() const { return columns_; }
  QList<TableColumn> primaryKey() const;

  // The verdicts of the columns a write with these values would break; empty when all is well.
  QList<IntegrityVerdict> checkIntegrity(const ColumnMap& values, bool isInsert) const;
  // Throws InvalidDataError with the verdicts of checkIntegrity, if any.
  void requireIntegrity(const ColumnMap& values, bool isInsert) const;

  bool operator==(const TableObject& other) const {
    return table_ == other.table_ && aliasedName() == other.aliasedName();
  }

 private:
  const TableDefinition* table_;
  std::optional<QString> alias_;
  QList<TableColumn> columns_;
};

size_t qHash(const TableObject& table, size_t seed = 0);

// The schema object of a table with a row record: adds the reader.
template <RowRecord R>
class RecordTable : public TableObject {
 public:
  using Record = R;
  explicit RecordTable(std::optional<QString> alias = std::nullopt) : TableObject(R::kTable, std::move(alias)) {}

  // The database's own instance.
  static const RecordTable& instance() {
    static const RecordTable table;
    return table;
  }
  // The instance under "excluded", for the update half of an upsert.
  static const RecordTable& excluded() {
    static const RecordTable table(QStringLiteral("excluded"));
    return table;
  }

  R readRow(const sql::SqlRow& row, const QString& prefix = {}) const { return readRecord<R>(row, prefix); }
  std::function<R(const sql::SqlRow&)> reader() const {
    return [](const sql::SqlRow& row) { return readRecord<R>(row); };
  }
};

using MapsTable = RecordTable<DbMap>;
using SheetsTable = RecordTable<DbSheet>;
using NodesTable = RecordTable<DbNode>;
using EdgesTable = RecordTable<DbEdge>;
using NamedStylesTable = RecordTable<DbNamedStyle>;
using BoundariesTable = RecordTable<DbBoundary>;
using AiContributionsTable = RecordTable<DbAiContribution>;
using NodeChatMessagesTable = RecordTable<DbNodeChatMessage>;
using MapChatMessagesTable = RecordTable<DbMapChatMessage>;
using ProviderCredentialsTable = RecordTable<DbProviderCredential>;
using DeletionsTable = RecordTable<DbDeletion>;
using SyncPeersTable = RecordTable<DbSyncPeer>;
using MapVersionVectorsTable = RecordTable<DbMapVersionVector>;
using MapViewStatesTable = RecordTable<DbMapViewState>;

} // namespace corvane::schema
