/*
 * Supplies both map holders with the tables they watch and the function that produces a reading.
 * Keeping and dropping readings is left to their shared base, so the sets here decide which
 * commits make a kept reading stale.
 */
#include "analysis/runs/journal/analysis_providers.h"

namespace corvane {

namespace {

QSet<QString> journalTables() {
  return {QStringLiteral("analysis_runs"), QStringLiteral("analysis_run_nodes"), QStringLiteral("analysis_run_events")};
}

} // namespace

// The reader holds references to both arguments, so they must outlive the provider.
RunSummaryProvider::RunSummaryProvider(AppDatabase& database, CurrentAnalysis& current, QObject* parent)
    : MapReadingHolder(
          database, current, journalTables(),
          [&database, &current](const QString& mapId) { return readRunSummary(database, current, mapId, std::nullopt); }, parent) {}

MapAnalysisOverviewProvider::MapAnalysisOverviewProvider(AppDatabase& database, CurrentAnalysis& current, QObject* parent)
    : MapReadingHolder(database, current, journalTables() + QSet<QString>{QStringLiteral("nodes"), QStringLiteral("sheets")},
                       [&database](const QString& mapId) { return readMapAnalysisOverview(database, mapId); }, parent) {}

} // namespace corvane
