/*
 * Tests the table objects' integrity checks on column maps and their identity under an alias. The
 * checks get a column map and a flag that tells an insert from a partial write, and answer with
 * verdicts naming the refused fields.
 */
#include "storage/schema/table_object.h"

#include <gtest/gtest.h>

namespace corvane::schema {
namespace {

// Keeps the order of the verdicts, so the expected lists below have to follow it.
QStringList refusedFields(const QList<IntegrityVerdict>& verdicts) {
  QStringList fields;
  for (const auto& v : verdicts) fields << v.field;
  return fields;
}

TEST(TableObject, InsertsMustCarryTheRequiredColumns) {
  // Holds the table by reference, which works because instance() gives an object that outlives the
  // case.
  struct Case {
    ColumnMap values;
    const TableObject& table;
    QStringList refused;
  };
  // An empty insert is refused once per required column. The nodes list has no nodeText: it may be
  // left out, although the next test shows that an explicit null for it is refused.
  const std::vector<Case> cases = {
      {{}, MapsTable::instance(), {"id", "title", "sourceFormat", "createdAt", "modifiedAt"}},
      {{}, SheetsTable::instance(), {"id", "mapId", "title", "rootNodeId"}},
      {{}, NodesTable::instance(), {"id", "mapId", "sheetId", "createdAt", "modifiedAt"}},
      {{}, EdgesTable::instance(), {"id", "mapId", "sheetId", "sourceId", "targetId"}},
      {{}, NamedStylesTable::instance(), {"id", "mapId", "name", "styleJson"}},
      {{}, BoundariesTable::instance(), {"id", "mapId", "sheetId", "nodeIdsJson"}},
      {{}, MapViewStatesTable::instance(), {"mapId", "sheetId", "scale", "centreDx", "centreDy", "savedAt"}},
      {{}, ProviderCredentialsTable::instance(), {"providerId", "credentialKey", "value", "updatedAt"}},
  };
  for (const auto& c : cases) EXPECT_EQ(refusedFields(c.table.checkIntegrity(c.values, true)), c.refused);
  // With the flag off, missing columns are no error. Deletions report none even for an insert.
  EXPECT_TRUE(NodesTable::instance().checkIntegrity({}, false).isEmpty());
  EXPECT_TRUE(DeletionsTable::instance().checkIntegrity({}, true).isEmpty());
}

TEST(TableObject, NullIsRefusedForANotNullColumn) {
  // The flag is off here too, so a null is refused in partial writes as well as in inserts.
  const auto verdicts = NodesTable::instance().checkIntegrity({{QStringLiteral("node_text"), FieldValue{}}}, false);
  ASSERT_EQ(verdicts.size(), 1);
  EXPECT_EQ(verdicts[0].field, QStringLiteral("nodeText"));
  EXPECT_EQ(verdicts[0].message, QStringLiteral("This column is not nullable and doesn't have a default value. "
                                                "Null fields thus can't be inserted."));
  EXPECT_THROW(NodesTable::instance().requireIntegrity({{QStringLiteral("node_text"), FieldValue{}}}, false),
               InvalidDataError);
}

TEST(TableObject, AnAliasQualifiesEveryColumn) {
  const auto& excluded = NodesTable::excluded();
  EXPECT_EQ(excluded.actualTableName(), QStringLiteral("nodes"));
  EXPECT_EQ(excluded.aliasedName(), QStringLiteral("excluded"));
  for (const auto& column : excluded.columns()) EXPECT_EQ(column.qualifier, QStringLiteral("excluded"));
  // The alias is part of a table's identity; two unaliased objects of the same table are equal and
  // share a hash.
  EXPECT_FALSE(excluded == NodesTable::instance());
  EXPECT_TRUE(NodesTable::instance() == NodesTable());
  EXPECT_EQ(qHash(NodesTable::instance()), qHash(NodesTable()));
  ASSERT_EQ(MapViewStatesTable::instance().primaryKey().size(), 2);
}

} // namespace
} // namespace corvane::schema
