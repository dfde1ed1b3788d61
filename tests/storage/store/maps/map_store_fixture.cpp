/*
 * Sets up an application database in a temporary directory and builds the sample documents the map
 * tests store in it. The fixture puts a key in the slot that the database instance was built with,
 * and its query helpers go through rows(), with value() underneath count() and counterOf(). The
 * free functions build plain model objects with fixed times and predictable ids, so tests can name
 * single rows in SQL.
 */
#include "map_store_fixture.h"

#include "support/temp_database.h"

namespace corvane::test {

MapStoreFixture::MapStoreFixture()
    : instance(keys, [this] { return directory.path(); }), store(instance) {
  // Members are built before this body runs, so the instance and the store are constructed while
  // the slot still has no key from here.
  keys.set(MasterKey(TempDatabase::key()));
}

sql::SqlValue MapStoreFixture::value(const QString& sql, const sql::SqlArgs& args) {
  const auto result = rows(sql, args);
  // This is EXPECT and not ASSERT because the function returns a value. A failed query goes on to
  // return an empty value.
  EXPECT_EQ(result.size(), 1) << sql.toStdString();
  if (result.isEmpty() || result.first().isEmpty()) return {};
  // Callers select one column, since begin() takes whichever entry the row holds first.
  return result.first().begin().value();
}

qint64 MapStoreFixture::count(const QString& table, const QString& where, const sql::SqlArgs& args) {
  // Table and condition are pasted into the SQL text; only the args are bound.
  return std::get<qint64>(value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where), args));
}

qint64 MapStoreFixture::counterOf(const QString& mapId) {
  const auto counter = value(QStringLiteral("SELECT rev_counter_next FROM maps WHERE id = ?"), {mapId});
  return sql::isNull(counter) ? 0 : std::get<qint64>(counter);
}

QStringList MapStoreFixture::statementsOf(const std::function<void()>& run) {
  QStringList statements;
  // The observer refers to a local list, so it has to be removed on both ways out, the normal one
  // and the throwing one.
  db().setStatementObserver([&](const QString& sql) { statements << sql; });
  try {
    run();
  } catch (...) {
    db().setStatementObserver(nullptr);
    throw;
  }
  db().setStatementObserver(nullptr);
  return statements;
}

QDateTime at(qint64 seconds) { return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC); }

MapNode makeNode(const QString& id, const QString& mapId, const QString& sheetId, std::optional<QString> parentId) {
  MapNode node;
  node.id = id;
  node.mapId = mapId;
  node.sheetId = sheetId;
  node.parentId = std::move(parentId);
  node.text = QStringLiteral("Text of ") + id;
  node.createdAt = at(1'700'000'000);
  // The back-fill test compares modified_at with this very number, so change both together.
  node.modifiedAt = at(1'700'000'100);
  return node;
}

MapDocument threeSheetDocument(const QString& mapId) {
  MapDocument document;
  document.id = mapId;
  document.title = QStringLiteral("Three sheets");
  document.sourceFormat = SourceFormat::xmind;
  document.createdAt = at(1'700'000'000);
  document.modifiedAt = at(1'700'000'500);
  document.lastOpened = at(1'700'000'900);
  document.displayOptions.fitToViewport = true;
  document.displayOptions.edgeColorConfiguration = {QStringLiteral("#FF0000")};
  // For "m1" the first sheet is "m1-s0" with nodes "m1-s0-a-root", "m1-s0-b-first" and
  // "m1-s0-c-second"; the letters make ORDER BY id follow the building order.
  for (int s = 0; s < 3; ++s) {
    const QString sheet = mapId + QStringLiteral("-s%1").arg(s);
    const QString root = sheet + QStringLiteral("-a-root");
    document.sheets.append({sheet, mapId, QStringLiteral("Sheet %1").arg(s), root, s});
    MapNode rootNode = makeNode(root, mapId, sheet, std::nullopt);
    rootNode.positionX = 0;
    rootNode.positionY = 0;
    // Left without a position, which gives each document exactly three unplaced nodes, one a
    // sheet. The maintenance tests count on that.
    MapNode first = makeNode(sheet + QStringLiteral("-b-first"), mapId, sheet, root);
    first.attributes = {{QStringLiteral("owner"), QStringLiteral("ana")}, {QStringLiteral("cvx.role"), QStringLiteral("x")}};
    first.noteHtml = QStringLiteral("<p>note</p>");
    MapNode second = makeNode(sheet + QStringLiteral("-c-second"), mapId, sheet, root);
    second.positionX = 120.5;
    second.positionY = -40;
    second.icons = {QStringLiteral("star")};
    document.nodes << rootNode << first << second;
    MapRelation relation;
    relation.id = sheet + QStringLiteral("-rel");
    relation.mapId = mapId;
    relation.sheetId = sheet;
    relation.sourceId = first.id;
    relation.targetId = second.id;
    relation.label = QStringLiteral("depends");
    document.relations.append(relation);
    MapBoundary boundary;
    boundary.id = sheet + QStringLiteral("-boundary");
    boundary.mapId = mapId;
    boundary.sheetId = sheet;
    boundary.nodeIds = {first.id, second.id};
    boundary.title = QStringLiteral("Group");
    document.boundaries.append(boundary);
  }
  NamedStyle style;
  style.id = mapId + QStringLiteral("-style");
  style.mapId = mapId;
  style.name = QStringLiteral("Emphasis");
  document.namedStyles.append(style);
  return document;
}

} // namespace corvane::test
