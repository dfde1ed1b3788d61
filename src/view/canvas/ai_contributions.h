#pragma once

#include "storage/schema/row_records.h"
#include "storage/sql/watched_query.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

namespace corvane {

// Ids of the nodes of the map that have at least one AI contribution.
QSet<QString> aiContributionNodeIds(sql::Connection& db, const QString& mapId);

// The AI contribution rows of one node, newest first.
QList<schema::DbAiContribution> nodeContributions(sql::Connection& db, const QString& mapId, const QString& nodeId);

// Calls `onResult` now and after every change of the ai_contributions table, until the returned
// watch is destroyed.
std::unique_ptr<sql::WatchedQuery<QSet<QString>>> watchAiContributionNodeIds(
    sql::Connection& db, const QString& mapId, std::function<void(const QSet<QString>&)> onResult);

std::unique_ptr<sql::WatchedQuery<QList<schema::DbAiContribution>>> nodeContributionsWatch(
    sql::Connection& db, const QString& mapId, const QString& nodeId,
    std::function<void(const QList<schema::DbAiContribution>&)> onResult);

} // namespace corvane
