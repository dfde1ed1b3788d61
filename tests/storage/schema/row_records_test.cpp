/*
 * Checks that row records, their companions and the table objects agree with the column
 * definitions in kTable. A row built from those definitions is read into a record, and the record
 * is then turned into text, JSON and a column map, which are compared with the expected field
 * names. checkFamily runs the same checks for one record type at a time, while the later tests
 * change single values of a full row to pin down conversions, refusals and the difference between
 * an absent value and a null one.
 */
#include "storage/schema/row_records.h"

#include <gtest/gtest.h>

#include <cmath>

#include "storage/schema/table_object.h"

namespace corvane::schema {
namespace {

using sql::SqlRow;

// One row of a table with every column filled, for the member-by-member checks.
template <RowRecord R>
SqlRow fullRow() {
  // The value depends on the column kind alone, so text columns can be told apart by their content
  // (title holds "v-title") while all integers are 7. Booleans and date-times go in as integers,
  // the form in which they are stored.
  SqlRow row;
  for (const auto& c : R::kTable.columns) {
    const QString name = toQString(c.name);
    switch (c.kind) {
      case ColumnKind::text:
        row[name] = QStringLiteral("v-") + name;
        break;
      case ColumnKind::integer:
        row[name] = qint64(7);
        break;
      case ColumnKind::boolean:
        row[name] = qint64(1);
        break;
      case ColumnKind::dateTime:
        // Seconds since the epoch: this reads back as one minute past midnight UTC on 1 January
        // 1970.
        row[name] = qint64(60);
        break;
      case ColumnKind::real:
        row[name] = 2.5;
        break;
      case ColumnKind::bytes:
        row[name] = QByteArray("\x01\x02\x03", 3);
        break;
    }
  }
  return row;
}

// Asks whether toCompanion accepts a const record, without failing to compile when it doesn't.
// That lets checkFamily assert the answer "no" as well as "yes".
template <class R>
concept ConvertsToCompanion = requires(const R& r) {
  toCompanion(r);
};

// Cuts the text after its first bracket, splits it at ", " and keeps what stands before ": ".
// "DbMapVersionVector(mapId: m1, participantId: p1, maxCounter: 3)" gives mapId, participantId,
// maxCounter. Parts without ": " are skipped, so commas inside a value add no name, but a value
// holding both separators would; test values must avoid that.
QStringList fieldNamesOfText(const QString& text) {
  QStringList names;
  const QString inner = text.mid(text.indexOf('(') + 1);
  for (const auto& part : inner.split(QStringLiteral(", ")))
    if (part.contains(QStringLiteral(": "))) names << part.left(part.indexOf(QStringLiteral(": ")));
  return names;
}

// One member of the family: the record against its table (one JSON member and one column-map
// entry per column, camelCase keys, the text form's fields in order, equality and hash of two
// reads), its companion (the same fields then rowid; one present field writes one column), and
// whether the record converts into the companion.
template <RowRecord R, class C = void>
void checkFamily(QStringList expectedFields, bool convertsToCompanion = false) {
  // All record types pass through this one template from a single test, so a failure needs the
  // type name to be traceable.
  SCOPED_TRACE(std::string(R::kTypeName));
  const SqlRow row = fullRow<R>();
  const R a = readRecord<R>(row);
  const R b = readRecord<R>(row);
  EXPECT_TRUE(a == b);
  EXPECT_EQ(qHash(a), qHash(b));

  QStringList jsonKeys;
  // The JSON needs a named local: items() refers back to the object it was called on, and a
  // temporary would be gone while the loop still runs.
  const auto json = a.toJson();
  for (const auto& [key, value] : json.items()) jsonKeys << QString::fromStdString(key);
  // A table with a secret column hides the field "value" from JSON and text but still writes it.
  // For provider credentials that means three visible names and four column map entries.
  QStringList visible = expectedFields;
  if (!R::kTable.secretColumn.empty()) visible.removeAll(QStringLiteral("value"));
  EXPECT_EQ(jsonKeys, visible);
  EXPECT_EQ(fieldNamesOfText(a.toString()), visible);
  EXPECT_EQ(a.columnMap().size(), size_t(expectedFields.size()));
  EXPECT_TRUE(a.toString().startsWith(toQString(R::kTypeName) + QLatin1Char('(')));

  // An empty record (optional fields without values) still has one JSON member per field.
  SqlRow required;
  // Nullable columns are left out of this row altogether instead of being set to null, so reading
  // also has to cope with missing keys.
  for (const auto& c : R::kTable.columns)
    if (!c.nullable) required[toQString(c.name)] = row[toQString(c.name)];
  const R sparse = readRecord<R>(required);
  EXPECT_EQ(sparse.toJson().size(), size_t(visible.size()));
  const bool hasOptional = std::any_of(R::kTable.columns.begin(), R::kTable.columns.end(),
                                       [](const ColumnDefinition& c) { return c.nullable; });
  // With no nullable column the reduced row equals the full one, and the records must then be
  // equal. A single nullable column is enough to make them differ.
  EXPECT_EQ(sparse == a, !hasOptional);

  // Checked in both directions: a conversion that appears for a record not marked for it fails
  // here too.
  EXPECT_EQ(ConvertsToCompanion<R>, convertsToCompanion);
  if constexpr (!std::is_void_v<C>) {
    // A default companion has all its fields absent, yet its text names each visible one and adds
    // rowid at the end.
    EXPECT_EQ(fieldNamesOfText(C{}.toString()), visible + QStringList{"rowid"});
    EXPECT_TRUE(C{}.columnMap().empty());
    C one{};
    // members() yields pointers to members in column order, so index 1 selects a field without
    // knowing the companion type. The other fields stay absent and must not reach the column map.
    one.*std::get<1>(C::members()) = QStringLiteral("x");  // the second field of every companion is a string
    // An assertion that stops the function, because the next check reads entry 0.
    ASSERT_EQ(one.columnMap().size(), 1u);
    EXPECT_EQ(one.columnMap()[0].column, toQString(R::kTable.columns[1].name));
  }
}

// The lists are compared in order, so moving a column in a table definition means moving its name
// here. The trailing true marks the records that toCompanion accepts; leaving it out asserts that
// there is no such conversion. Without a second template argument the companion checks are
// skipped.
TEST(RowRecords, EveryMemberOfTheFamilyHasItsFieldsInColumnOrder) {
  checkFamily<DbMap, MapsCompanion>({"id", "title", "sourceFormat", "createdAt", "modifiedAt", "lastOpened",
                                     "propertiesJson", "originId", "revAuthor", "revCounter", "extJson",
                                     "participantId", "revCounterNext", "sharedAt", "tombstoneHorizon"});
  checkFamily<DbSheet, SheetsCompanion>(
      {"id", "mapId", "title", "rootNodeId", "displayOrder", "originId", "revAuthor", "revCounter", "extJson"});
  checkFamily<DbNode, NodesCompanion>({"id",
                                       "mapId",
                                       "sheetId",
                                       "parentId",
                                       "nodeText",
                                       "noteHtml",
                                       "detailHtml",
                                       "imageRef",
                                       "link",
                                       "positionX",
                                       "positionY",
                                       "collapsed",
                                       "positionSide",
                                       "positionManual",
                                       "nodeType",
                                       "createdAt",
                                       "modifiedAt",
                                       "styleJson",
                                       "edgeStyleJson",
                                       "iconsJson",
                                       "tagsJson",
                                       "attributesJson",
                                       "cloudJson",
                                       "taskJson",
                                       "summaryOfJson",
                                       "localisedStyleRef",
                                       "embedding",
                                       "originId",
                                       "revAuthor",
                                       "revCounter",
                                       "extJson"},
                                      true);
  checkFamily<DbEdge, EdgesCompanion>({"id", "mapId", "sheetId", "sourceId", "targetId", "label", "styleJson",
                                       "originId", "revAuthor", "revCounter", "extJson"},
                                      true);
  checkFamily<DbNamedStyle, NamedStylesCompanion>(
      {"id", "mapId", "name", "styleJson", "originId", "revAuthor", "revCounter", "extJson"});
  checkFamily<DbBoundary, BoundariesCompanion>(
      {"id", "mapId", "sheetId", "nodeIdsJson", "title", "styleJson", "originId", "revAuthor", "revCounter", "extJson"},
      true);
  checkFamily<DbAiContribution, AiContributionsCompanion>(
      {"id", "nodeId", "mapId", "contributionType", "modelName", "addedAt", "contentPreview", "originId", "revAuthor",
       "revCounter", "extJson"},
      true);
  checkFamily<DbNodeChatMessage, NodeChatMessagesCompanion>(
      {"id", "mapId", "nodeId", "role", "content", "contentHtml", "modelName", "rawPrompt", "rawResponse", "createdAt",
       "originId", "revAuthor", "revCounter", "extJson"},
      true);
  checkFamily<DbMapChatMessage, MapChatMessagesCompanion>({"id", "mapId", "role", "content", "contentHtml", "modelName",
                                                           "rawPrompt", "rawResponse", "createdAt", "originId",
                                                           "revAuthor", "revCounter", "extJson"});
  checkFamily<DbProviderCredential, ProviderCredentialsCompanion>(
      {"providerId", "credentialKey", "value", "updatedAt"});
  checkFamily<DbDeletion>({"id", "mapId", "targetTable", "originId", "revAuthor", "revCounter", "deletedAt"});
  checkFamily<DbSyncPeer, SyncPeersCompanion>({"id", "mapId", "peerParticipantId", "lastSyncedAt", "peerVectorJson"});
  checkFamily<DbMapVersionVector>({"mapId", "participantId", "maxCounter"});
  checkFamily<DbMapViewState, MapViewStatesCompanion>({"mapId", "sheetId", "scale", "centreDx", "centreDy", "savedAt"});
}

// Companions exist for twelve tables and end with rowid; deletions and version vectors have none.
TEST(RowRecords, CompanionsMirrorTheirRecordsAndEndWithRowid) {
  // Counted from the type of members() at compile time. The numbers equal the column counts, 31
  // for nodes and 15 for maps, because rowid is not among the members although the text form shows
  // it.
  auto fieldCount = [](const auto& companion) { return std::tuple_size_v<decltype(companion.members())>; };
  EXPECT_EQ(fieldCount(NodesCompanion{}), 31u);
  EXPECT_EQ(fieldCount(MapsCompanion{}), 15u);
  EXPECT_EQ(fieldCount(MapViewStatesCompanion{}), 6u);
  // A present field is printed as Value(...), an unset one as absent. Naming only id shows both
  // forms in one text.
  const QString text = NodesCompanion{.id = QStringLiteral("n1")}.toString();
  EXPECT_TRUE(text.startsWith(QStringLiteral("NodesCompanion(id: Value(n1), mapId: absent")));
  EXPECT_TRUE(text.endsWith(QStringLiteral("rowid: absent)")));
}

TEST(RowRecords, ReadingConvertsStoredValuesByColumnKind) {
  SqlRow row = fullRow<DbNode>();
  // A nullable column may be missing from the row and then reads as no value; the next test shows
  // that a required one may not.
  row.remove(QStringLiteral("parent_id"));
  // Truth is not tied to the value 1: a stored 2 reads as true and 0 as false.
  row[QStringLiteral("collapsed")] = qint64(2);
  row[QStringLiteral("position_manual")] = qint64(0);
  // An integer is accepted for a real column and becomes 5.0.
  row[QStringLiteral("position_x")] = qint64(5);
  row[QStringLiteral("created_at")] = qint64(60);
  const DbNode node = NodesTable::instance().reader()(row);
  EXPECT_FALSE(node.parentId.has_value());
  EXPECT_TRUE(node.collapsed);
  EXPECT_FALSE(node.positionManual);
  EXPECT_EQ(node.positionX, 5.0);
  EXPECT_EQ(node.createdAt.toSecsSinceEpoch(), 60);
  // The stored form counts seconds and the JSON form milliseconds, so 60 turns into 60000.
  EXPECT_EQ(node.toJson()["createdAt"], 60000);

  SqlRow sheet = fullRow<DbSheet>();
  // A real in an integer column loses its fraction instead of being rounded: 2.7 gives 2, not 3.
  sheet[QStringLiteral("display_order")] = 2.7;
  EXPECT_EQ(SheetsTable::instance().readRow(sheet).displayOrder, 2);
}

TEST(RowRecords, ReadingFailsWithoutARequiredValue) {
  // Each case edits a full row, then reads it under its prefix. An empty prefix means the bare
  // column names.
  struct Case {
    const char* name;
    std::function<void(SqlRow&)> change;
    QString prefix;
  };
  // Null and missing are refused alike for a required column, and text is not accepted where a
  // number is stored. The last case leaves the row intact and fails through its prefix alone: bare
  // names do not stand in for the prefixed keys of required columns.
  const std::vector<Case> cases = {
      {"null node_text", [](SqlRow& r) { r[QStringLiteral("node_text")] = std::monostate{}; }, {}},
      {"missing node_text", [](SqlRow& r) { r.remove(QStringLiteral("node_text")); }, {}},
      {"text in an integer", [](SqlRow& r) { r[QStringLiteral("rev_counter")] = QStringLiteral("seven"); }, {}},
      {"text in a date-time", [](SqlRow& r) { r[QStringLiteral("created_at")] = QStringLiteral("noon"); }, {}},
      {"text in a real", [](SqlRow& r) { r[QStringLiteral("position_y")] = QStringLiteral("left"); }, {}},
      {"bare names under a prefix", [](SqlRow&) {}, QStringLiteral("nodes")},
  };
  for (const auto& c : cases) {
    // Built anew for each case, so that one change cannot cause the failure expected from the
    // next.
    SqlRow row = fullRow<DbNode>();
    c.change(row);
    EXPECT_THROW(NodesTable::instance().readRow(row, c.prefix), RowReadError) << c.name;
  }
}

TEST(RowRecords, PrefixedKeysWinOverBareOnes) {
  SqlRow row;
  const SqlRow bare = fullRow<DbNode>();
  // Copies the row under keys such as "nodes.id", as a join would need to keep equal column names
  // apart. Only id is then also given a bare key, with another value, so the result shows which
  // one was read.
  for (auto it = bare.cbegin(); it != bare.cend(); ++it) row[QStringLiteral("nodes.") + it.key()] = it.value();
  row[QStringLiteral("id")] = QStringLiteral("bare");
  row[QStringLiteral("nodes.id")] = QStringLiteral("prefixed");
  EXPECT_EQ(NodesTable::instance().readRow(row, QStringLiteral("nodes")).id, QStringLiteral("prefixed"));
}

TEST(RowRecords, ColumnMapsWriteOnlyWhatIsThere) {
  DbNode node = readRecord<DbNode>(fullRow<DbNode>());
  // Both fields are nullable; clearing them makes the difference between leaving a column out and
  // writing null visible in the checks that follow.
  node.noteHtml.reset();
  node.parentId.reset();
  auto hasColumn = [](const ColumnMap& map, const char* column) {
    return std::any_of(map.begin(), map.end(), [&](const ColumnEntry& e) { return e.column == column; });
  };
  EXPECT_FALSE(hasColumn(node.columnMap(), "parent_id"));

  // Conversion turns an empty optional into an absent field, not into a present null. That is why
  // both column maps match, and why writing this companion leaves those two columns untouched.
  const NodesCompanion companion = toCompanion(node);
  EXPECT_FALSE(companion.noteHtml.present());
  EXPECT_FALSE(companion.rowid.present());
  EXPECT_EQ(companion.columnMap(), node.columnMap());

  // The opposite case: nullopt given to a companion field counts as present, so the map gets one
  // entry with an empty value. This is the way to set a column to null.
  const NodesCompanion clearParent{.parentId = std::nullopt};
  ASSERT_EQ(clearParent.columnMap().size(), 1u);
  EXPECT_EQ(clearParent.columnMap()[0], (ColumnEntry{QStringLiteral("parent_id"), FieldValue{}}));
}

TEST(RowRecords, EqualityAndHashFollowTheValues) {
  DbNode a = readRecord<DbNode>(fullRow<DbNode>());
  DbNode b = a;
  b.embedding = QByteArray("\x01\x02\x03", 3);  // another buffer, same bytes
  EXPECT_TRUE(a == b);
  EXPECT_EQ(qHash(a), qHash(b));
  b.embedding = QByteArray("\x01\x02\x04", 3);
  EXPECT_FALSE(a == b);

  // NaN differs from itself, so comparing the fields alone would make a record unequal to itself.
  // The same object still counts as equal, while a copy with the same NaN does not.
  DbNode nan = a;
  nan.positionX = std::nan("");
  DbNode nanCopy = nan;
  EXPECT_TRUE(nan == nan);
  EXPECT_FALSE(nan == nanCopy);

  const MapsCompanion titled{.title = QStringLiteral("T")};
  const MapsCompanion sameTitle{.title = QStringLiteral("T")};
  // The exact time is irrelevant: a present modifiedAt already differs from an absent one.
  const MapsCompanion titledAndModified{.title = QStringLiteral("T"), .modifiedAt = QDateTime::currentDateTime()};
  EXPECT_TRUE(titled == sameTitle);
  EXPECT_EQ(qHash(titled), qHash(sameTitle));
  EXPECT_FALSE(titled == titledAndModified);
  // Comparing a record with a companion is ruled out at compile time, so mixing the two up cannot
  // pass as a plain "not equal".
  static_assert(!std::equality_comparable_with<DbMap, MapsCompanion>);
}

TEST(RowRecords, DateTimesAreStoredAsWholeSeconds) {
  // The 900 milliseconds are there to be lost: 12:00:00.900 is stored as the second of 12:00:00
  // and reads back without its fraction.
  const QDateTime noonAndABit = QDateTime(QDate(2024, 5, 1), QTime(12, 0, 0, 900), Qt::UTC);
  const sql::SqlValue stored = toSqlValue(noonAndABit);
  // The cast matters, since a stored value compares by its type as well as its number; a date-time
  // has to arrive as a 64-bit integer.
  EXPECT_EQ(stored, sql::SqlValue(qint64(QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC).toSecsSinceEpoch())));
  SqlRow row = fullRow<DbMap>();
  row[QStringLiteral("created_at")] = stored;
  EXPECT_EQ(MapsTable::instance().readRow(row).createdAt, QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC));
  EXPECT_EQ(toSqlValue(FieldValue(true)), sql::SqlValue(qint64(1)));
}

TEST(RowRecords, JsonFormsOfValues) {
  DbNode node = readRecord<DbNode>(fullRow<DbNode>());
  EXPECT_EQ(node.toJson()["embedding"], nlohmann::ordered_json::parse("[1,2,3]"));
  // Clearing an optional keeps its JSON member and sets it to null, so the set of keys stays the
  // same for each record.
  node.embedding.reset();
  EXPECT_TRUE(node.toJson()["embedding"].is_null());
  // One and a half seconds before the epoch: the JSON form keeps the sign and the milliseconds,
  // unlike the stored form, which holds whole seconds.
  node.createdAt = QDateTime::fromMSecsSinceEpoch(-1500);
  EXPECT_EQ(node.toJson()["createdAt"], -1500);
  const DbMapVersionVector vector{.mapId = "m1", .participantId = "p1", .maxCounter = 3};
  EXPECT_EQ(vector.toString(), QStringLiteral("DbMapVersionVector(mapId: m1, participantId: p1, maxCounter: 3)"));
}

TEST(RowRecords, NoSerialisedFormOfACredentialHoldsItsValue) {
  const QString secret = QStringLiteral("sk-very-secret-value");
  const DbProviderCredential credential{.providerId = "openai",
                                        .credentialKey = "apiKey",
                                        .value = secret,
                                        .updatedAt = QDateTime::fromSecsSinceEpoch(100)};
  // updatedAt stays absent. The three fields before it are present, so the value is entry 2 of the
  // column map, which the last check relies on.
  const ProviderCredentialsCompanion companion = {
      .providerId = QStringLiteral("openai"), .credentialKey = QStringLiteral("apiKey"), .value = secret};
  EXPECT_FALSE(credential.toString().contains(secret));
  EXPECT_FALSE(QString::fromStdString(credential.toJson().dump()).contains(secret));
  EXPECT_FALSE(companion.toString().contains(secret));
  // The text still runs to its last field, so the missing value is not the result of a text cut
  // short.
  EXPECT_TRUE(companion.toString().contains(QStringLiteral("rowid")));
  // The write itself still carries it.
  EXPECT_EQ(std::get<QString>(companion.columnMap()[2].value), secret);
}

}  // namespace
}  // namespace corvane::schema
