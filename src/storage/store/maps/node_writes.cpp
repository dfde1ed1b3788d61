#include "storage/schema/companion_statements.h"
#include "storage/schema/table_statements.h"
#include "storage/store/app_database.h"
#include "storage/store/id_chunks.h"
#include "storage/store/maps/stamped_upserts.h"

#include <QSet>

#include <algorithm>
#include <optional>

namespace corvane {

namespace {

const sql::TableChange kNodesUpdate{QStringLiteral("nodes"), sql::ChangeKind::update};

// "UPDATE "nodes" SET "a" = ?, "b" = ? WHERE id = ?" for the present columns; column names come
// from the table's definition only.
QString updateByIdSql(const schema::ColumnMap& values) {
  QStringList sets;
  for (const auto& entry : values) sets << schema::quotedIdentifier(entry.column) + QStringLiteral(" = ?");
  return QStringLiteral("UPDATE \"nodes\" SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE id = ?");
}

// `text` as a JSON string: its UTF-8 quoted, with the quote, the backslash and the control
// characters escaped. Ids mostly need none of that and are copied whole; going through the JSON
// library (a std::string each way and a value built) was most of a fold batch's statement text.
void appendJsonString(QByteArray& json, const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  const auto escaped = [](char c) { return c == '"' || c == '\\' || quint8(c) < 0x20; };
  json += '"';
  if (std::none_of(utf8.begin(), utf8.end(), escaped)) {
    json += utf8;
  } else {
    static constexpr char digits[] = "0123456789abcdef";
    for (const char c : utf8) {
      if (!escaped(c)) {
        json += c;
      } else if (quint8(c) >= 0x20) {
        json += '\\';
        json += c;
      } else {
        json += "\\u00";
        json += digits[quint8(c) >> 4];
        json += digits[quint8(c) & 0xF];
      }
    }
  }
  json += '"';
}

// Whether two updates write the same columns alike: mostly they share one companion.
bool sameChanges(const NodeRowUpdate& a, const NodeRowUpdate& b) {
  return a.changes == b.changes || *a.changes == *b.changes;
}

// The companion as an edit writes it: modified now, its row id left to the row.
schema::NodesCompanion modifiedAt(schema::NodesCompanion companion, const QDateTime& now) {
  companion.modifiedAt = now;
  companion.rowid = {};
  return companion;
}

// Updates node rows, each row taking its revision stamp in the update that writes it, so that it
// is written once and not again by a stamping update; it ends as the write followed by the stamp
// would leave it. A row keeping its stored origin id is not given one in that update, which would
// rewrite its entry in the origin index: the few rows without one get their id in `finish` (in
// `writeAll`, before its joint statements), which also reports the change when a row changed.
class NodeRowWriter {
 public:
  explicit NodeRowWriter(sql::Connection& db) : db_(db) {}

  // One row, one statement.
  void write(const QString& id, schema::NodesCompanion row, const std::optional<store::RowStamp>& stamp) {
    const schema::ColumnMap values = columnsToWrite(id, std::move(row), stamp);
    if (!values.empty()) writeRow(id, values);
  }

  // Rows of distinct ids, each with its stamp, as write() for each in turn would leave them. The
  // rows whose columns differ only in their counter (every branch of a sheet collapsed, say) are
  // one statement, which takes each row's counter from a JSON object of id and counter, instead of
  // thousands each bound, stepped and reset on top of its row's own writing.
  void writeAll(const QString& mapId, const QList<NodeRowUpdate>& updates, const QDateTime& now,
                const QList<store::RowStamp>& stamps) {
    struct Group {
      schema::ColumnMap firstValues; // the first row's, counter included
      QString firstId;
      // The JSON object of id and counter, written as the rows come (their ids are distinct):
      // building it as a map of thousands of keys first cost more than its text.
      QByteArray counters;
      qsizetype rows = 0;
    };
    const auto addCounter = [](Group& group, const QString& id, const store::RowStamp& stamp) {
      group.counters += group.rows++ == 0 ? '{' : ',';
      appendJsonString(group.counters, id);
      group.counters += ':';
      group.counters += stamp.counter ? QByteArray::number(*stamp.counter) : QByteArrayLiteral("null");
    };
    QHash<schema::ColumnMap, qsizetype> groupOf;
    QList<Group> groups;
    // The group of the row before, and whether its update left its origin id alone.
    std::optional<qsizetype> lastGroup;
    bool lastKeptOrigin = false;
    for (qsizetype i = 0; i < updates.size(); ++i) {
      const QString& id = updates[i].nodeId;
      // A row writing what the row before wrote, under the same author, differs from it only in its
      // counter (a batch mostly sets one fold on every row): its columns are not built again.
      if (lastGroup && sameChanges(updates[i], updates[i - 1]) && stamps[i].author == stamps[i - 1].author) {
        if (lastKeptOrigin) keepingOrigin_ << id;
        addCounter(groups[*lastGroup], id, stamps[i]);
        continue;
      }
      const qsizetype keptBefore = keepingOrigin_.size();
      schema::ColumnMap values = columnsToWrite(id, modifiedAt(*updates[i].changes, now), stamps[i]);
      lastKeptOrigin = keepingOrigin_.size() > keptBefore;
      lastGroup.reset();
      if (values.empty()) continue;
      schema::ColumnMap shared = values;
      std::erase_if(shared, [](const schema::ColumnEntry& entry) { return entry.column == kCounter; });
      const auto found = groupOf.constFind(shared);
      lastGroup = found != groupOf.constEnd() ? *found : groups.size();
      if (found == groupOf.constEnd()) {
        groupOf.insert(shared, groups.size());
        Group& group = groups.emplace_back();
        group.firstValues = values;
        group.firstId = id;
      }
      addCounter(groups[*lastGroup], id, stamps[i]);
    }
    // The rows written alone first: the joint statements are deferred to the end of the
    // transaction (on the commit's thread when it commits aside), and a later statement on the
    // table would run them at once. The rows are distinct, so the order of the groups is free.
    for (const Group& group : groups)
      if (group.rows == 1) writeRow(group.firstId, group.firstValues);
    // The origin ids are set before the joint statements, which neither read nor write them.
    fillMissingOrigins(mapId);
    for (const Group& group : groups) {
      if (group.rows == 1) continue;
      schema::NodesTable::instance().requireIntegrity(group.firstValues, false);
      QStringList sets;
      schema::ColumnMap shared;
      for (const auto& entry : group.firstValues) {
        if (entry.column == kCounter) {
          sets << schema::quotedIdentifier(entry.column) + QStringLiteral(" = written.value");
          continue;
        }
        sets << schema::quotedIdentifier(entry.column) + QStringLiteral(" = ?");
        shared.push_back(entry);
      }
      sql::SqlArgs args = schema::columnArgs(shared);
      args.push_back(QString::fromUtf8(group.counters + '}'));
      // Its rows are in the map (the caller reports the write either way): what it changed is not
      // waited for.
      db_.executeDeferred(QStringLiteral("UPDATE \"nodes\" SET ") + sets.join(QStringLiteral(", ")) +
                              QStringLiteral(" FROM json_each(?) AS written WHERE \"nodes\".id = written.key"),
                          args);
      changed_ = true;
    }
  }

  void finish(const QString& mapId) {
    fillMissingOrigins(mapId);
    if (changed_) db_.notifier().notify({kNodesUpdate});
  }

 private:
  static inline const QString kCounter = QStringLiteral("rev_counter");

  // Gives the rows written so far that keep their stored origin id their own id where they have none.
  void fillMissingOrigins(const QString& mapId) {
    // Mostly every row of the map has its origin id already: one look at the map's origin index
    // spares looking up each written row.
    const bool someLackOrigin =
        !keepingOrigin_.isEmpty() &&
        !db_.selectRows(QStringLiteral("SELECT 1 FROM nodes WHERE map_id = ? AND origin_id IS NULL LIMIT 1"), {mapId})
             .isEmpty();
    if (someLackOrigin)
      for (const QStringList& chunk : store::idChunks(keepingOrigin_))
        db_.execute(QStringLiteral("UPDATE \"nodes\" SET origin_id = id WHERE origin_id IS NULL AND id IN (") +
                        store::placeholders(chunk.size()) + QLatin1Char(')'),
                    sql::SqlArgs(chunk.begin(), chunk.end()));
    keepingOrigin_.clear();
  }

  // The row's columns as its update writes them: stamped, its id only when it writes one, and its
  // origin id not when it keeps the stored one.
  schema::ColumnMap columnsToWrite(const QString& id, schema::NodesCompanion row, const std::optional<store::RowStamp>& stamp) {
    const bool writesId = row.id.present();
    if (!writesId) row.id = id;
    bool keepsOrigin = false;
    schema::ColumnMap values = stamp ? store::stampedColumns(row, *stamp, keepsOrigin) : row.columnMap();
    std::erase_if(values, [&](const schema::ColumnEntry& entry) {
      return (entry.column == QLatin1String("id") && !writesId) || (entry.column == QLatin1String("origin_id") && keepsOrigin);
    });
    if (keepsOrigin) keepingOrigin_ << id;
    return values;
  }

  void writeRow(const QString& id, const schema::ColumnMap& values) {
    schema::NodesTable::instance().requireIntegrity(values, false);
    // Rows of one write mostly share their column set; the statement text is built once per set.
    const bool sameColumns = std::equal(values.begin(), values.end(), columns_.begin(), columns_.end(),
                                        [](const schema::ColumnEntry& e, const QString& c) { return e.column == c; });
    if (!sameColumns || statement_.isEmpty()) {
      statement_ = updateByIdSql(values);
      columns_.clear();
      for (const auto& entry : values) columns_ << entry.column;
    }
    sql::SqlArgs args = schema::columnArgs(values);
    args.push_back(id);
    changed_ = db_.execute(statement_, args) > 0 || changed_;
  }

  sql::Connection& db_;
  QStringList columns_;
  QString statement_;
  QStringList keepingOrigin_;
  bool changed_ = false;
};

} // namespace

QDateTime AppDatabase::updateNode(const MapNode& node, const schema::NodesCompanion& changes) {
  return updateNodes(node.mapId, {{node.id, changes}});
}

QDateTime AppDatabase::updateNodes(const QString& mapId, const QHash<QString, schema::NodesCompanion>& changes) {
  const QDateTime now = QDateTime::currentDateTimeUtc();
  QHash<QString, schema::NodesCompanion> stamped;
  for (auto it = changes.begin(); it != changes.end(); ++it) stamped.insert(it.key(), modifiedAt(it.value(), now));
  writeNodeCompanions(mapId, stamped);
  return now;
}

QDateTime AppDatabase::updateNodesInTurn(const QString& mapId, const QList<NodeRowUpdate>& updates) {
  const QDateTime now = QDateTime::currentDateTimeUtc();
  if (updates.isEmpty()) return now;
  auto& db = connection();
  QStringList ids;
  ids.reserve(updates.size());
  for (const NodeRowUpdate& update : updates) ids << update.nodeId;
  const bool distinct = QSet<QString>(ids.begin(), ids.end()).size() == ids.size();
  store::writeEachStampedInPlace(db, QStringLiteral("nodes"), mapId, ids, [&](const QList<store::RowStamp>& stamps) {
    NodeRowWriter writer(db);
    if (distinct) {
      writer.writeAll(mapId, updates, now, stamps);
    } else {
      // A row written twice keeps what its later write put in: in turn, one statement each.
      for (qsizetype i = 0; i < updates.size(); ++i)
        writer.write(updates[i].nodeId, modifiedAt(*updates[i].changes, now), stamps[i]);
    }
    writer.finish(mapId);
  });
  return now;
}

void AppDatabase::writeNodeCompanions(const QString& mapId, const QHash<QString, schema::NodesCompanion>& changes) {
  if (changes.isEmpty()) return;
  auto& db = connection();
  store::writeStampedInPlace(db, QStringLiteral("nodes"), mapId, changes.keys(), [&](const std::optional<store::RowStamp>& stamp) {
    NodeRowWriter writer(db);
    for (auto it = changes.begin(); it != changes.end(); ++it) writer.write(it.key(), it.value(), stamp);
    writer.finish(mapId);
  });
}

void AppDatabase::writeNodeRow(const schema::NodesCompanion& node) { upsertNodes({node}); }

void AppDatabase::upsertNodes(const QList<schema::NodesCompanion>& nodes) { store::upsertStamped(connection(), nodes); }

namespace {

// Sets every position in one transaction, the rows up to 256 to a statement: a realign under the
// root of a flat sheet moves thousands of rows, and an update bound, stepped and reset per row cost
// nearly as much again as the rows' own writing. Each statement takes a power of two rows, so that
// the few statement texts stay prepared whatever the count. `onlyWhere` narrows which rows of the
// written ids take their position; the number of rows changed.
int writePositions(sql::Connection& db, const QHash<QString, NodePosition>& positions, const QString& onlyWhere) {
  if (positions.isEmpty()) return 0;
  const auto value = [](const std::optional<double>& v) { return v ? sql::SqlValue(*v) : sql::SqlValue(); };
  const auto rowsFor = [](qsizetype left) {
    qsizetype rows = 256; // three values a row, well below the engine's least limit on bound values
    while (rows > left) rows /= 2;
    return rows;
  };
  const auto statementFor = [&](qsizetype rows) {
    QString values = QStringLiteral("(?, ?, ?)");
    for (qsizetype i = 1; i < rows; ++i) values += QStringLiteral(", (?, ?, ?)");
    return QStringLiteral("UPDATE nodes SET position_x = placed.column2, position_y = placed.column3 FROM (VALUES ") +
           values + QStringLiteral(") AS placed WHERE nodes.id = placed.column1") + onlyWhere;
  };
  return db.inTransaction([&] {
    int written = 0;
    qsizetype left = positions.size();
    qsizetype rows = rowsFor(left);
    sql::SqlArgs args;
    args.reserve(3 * rows);
    for (auto it = positions.begin(); it != positions.end(); ++it) {
      args << it.key() << value(it->x) << value(it->y);
      if (args.size() < 3 * rows) continue;
      written += db.execute(statementFor(rows), args);
      args.clear();
      left -= rows;
      rows = rowsFor(left);
    }
    // One report stands for every row changed, as each row's own would.
    if (written > 0) db.notifier().notify({kNodesUpdate});
    return written;
  });
}

} // namespace

void AppDatabase::updateNodePositions(const QHash<QString, NodePosition>& positions) {
  writePositions(connection(), positions, {});
}

int AppDatabase::fillUnsetPositions(const QHash<QString, NodePosition>& positions) {
  // A node placed, moved or removed since the positions were worked out keeps what it has now.
  return writePositions(connection(), positions,
                        QStringLiteral(" AND (nodes.position_x IS NULL OR nodes.position_y IS NULL)"));
}

} // namespace corvane
