#include "storage/store/app_database.h"
#include "storage/store/maps/row_columns.h"
#include "storage/store/maps/stamped_upserts.h"

namespace corvane {

namespace {

// Saved rows as companions with every stored column, origin_id and ext_json included, so a
// restored row keeps the identity it has in other copies of a shared map.
template <class Record>
auto savedCompanions(const QList<sql::SqlRow>& rows) {
  const auto& table = schema::RecordTable<Record>::instance();
  QList<decltype(schema::toCompanion(std::declval<Record>()))> companions;
  companions.reserve(rows.size());
  for (const auto& row : rows) companions.append(schema::toCompanion(table.readRow(row)));
  return companions;
}

// The saved members still present or taken out by the removal, in saved order, then the members
// added since.
QStringList restoredMembers(const QStringList& saved, const QStringList& current, const QSet<QString>& removed) {
  QStringList members;
  for (const auto& id : saved)
    if (current.contains(id) || removed.contains(id)) members << id;
  for (const auto& id : current)
    if (!saved.contains(id)) members << id;
  return members;
}

} // namespace

void AppDatabase::restoreRemovedBranch(const RemovedBranchRows& rows) {
  auto& db = connection();
  db.inTransaction([&] {
    upsertNodes(savedCompanions<schema::DbNode>(rows.nodes));
    for (const auto& edge : savedCompanions<schema::DbEdge>(rows.edges)) store::upsertStamped(db, QList{edge});
    // Chats and contributions were never deleted in other copies; they keep their saved stamps.
    store::upsertStamped(db, savedCompanions<schema::DbNodeChatMessage>(rows.nodeChatMessages), true);
    store::upsertStamped(db, savedCompanions<schema::DbAiContribution>(rows.aiContributions), true);
    for (const auto& boundary : rows.boundaries) {
      const QString id = store::textColumn(boundary.row, QStringLiteral("id"));
      const auto current = selectRows(QStringLiteral("SELECT * FROM boundaries WHERE id = ?"), {id});
      if (current.isEmpty()) {
        upsertBoundaries(savedCompanions<schema::DbBoundary>({boundary.row}));
        continue;
      }
      const QStringList members = restoredMembers(store::boundaryMembers(boundary.row),
                                                  store::boundaryMembers(current.first()), boundary.removedNodeIds);
      setBoundaryNodeIds(current.first(), members);
    }
  });
}

} // namespace corvane
